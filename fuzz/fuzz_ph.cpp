// Feeds the pH value routine a field layout and a meter's text chosen by the input, and checks it
// against the routine read step by step with plain text operations: the same value, never an
// error, never anything but a number.
#include "devices/Rotinas.h"
#include "platform/core/Format.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

[[noreturn]] void fail() { std::abort(); }

double referencia(const TParametrizacaoPeriferico &p, const QString &texto)
{
    const qsizetype inicio = p.PosicaoInicioMedicaoPH < 1 ? 0 : p.PosicaoInicioMedicaoPH - 1;
    QString campo = p.TamanhoMedicaoPH > 0 && inicio < texto.size() ? texto.mid(inicio, p.TamanhoMedicaoPH) : QString();
    if (const auto i = campo.indexOf(u','); i >= 0)
        campo.remove(i, 1);
    if (const auto i = campo.indexOf(u'.'); i >= 0)
        campo.remove(i, 1);
    double v = 0;
    if (!core::TryStrToFloat(campo, v))
        return 0;
    const double ph = v / std::pow(10.0, p.NumeroDecimaisMedicaoPH);
    return std::isfinite(ph) ? ph : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    core::FormatSettings regional;
    regional.decimalSeparator = data[0] & 1 ? u'.' : u',';
    core::ScopedFormatSettings escopo(regional);
    TParametrizacaoPeriferico p;
    p.PosicaoInicioMedicaoPH = int(std::int8_t(data[1]));
    p.TamanhoMedicaoPH = int(std::int8_t(data[2]));
    p.NumeroDecimaisMedicaoPH = int(std::int8_t(data[3])) * ((data[0] & 2) ? 5 : 1);
    const QString texto = QString::fromLatin1(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));
    double valor = 0;
    try {
        valor = ValorMedicaoPH(p, texto);
    } catch (...) {
        fail();
    }
    if (!std::isfinite(valor))
        fail();
    const double esperado = referencia(p, texto);
    if (valor != esperado)
        fail();
    return 0;
}
