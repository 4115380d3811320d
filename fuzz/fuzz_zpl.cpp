// Draws arbitrary bytes as a ZPL job at a resolution the first byte picks (8, 12 or 24 dots a
// millimetre: '0', '1' or '2' in the seeds). Checks what must hold for any job: every label gets a
// picture, no wider or longer than the printer's and within the picture's budget, and no field holds
// more text than a printer takes as field data.
#include "platform/print/ZplRenderer.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

[[noreturn]] void fail()
{
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text needs fonts, so a GUI application, on no display; it gets none of the fuzzer's options.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    (void)argc;
    static QGuiApplication app(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int resolutions[] = {8, 12, 24};
    const int dotsPerMm = resolutions[data[0] % 3];
    const QByteArray job(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const print::ZplLimits limits = print::zplLimits(dotsPerMm);
    print::renderZplLabels(job, dotsPerMm, [&limits](print::ZplLabel &&label) {
        const QImage &image = label.image;
        if (image.isNull() || image.width() > limits.width || image.height() > limits.length
            || qint64(image.width()) * image.height() > limits.pixels)
            fail();
        for (const print::ZplField &field : label.fields) {
            if (field.text.size() > 3072)
                fail();
        }
        return true;
    });
    return 0;
}
