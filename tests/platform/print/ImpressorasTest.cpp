/*
 * Sends raw jobs and files through a private CUPS queue and compares what reaches its sink with
 * what went in, then checks the errors and queue states reported for jobs that cannot print. Jobs
 * for the shared queue run inside recebidoPelaImpressora, which follows them with a marker and
 * returns the bytes ahead of it, so an empty result means nothing was printed. Stopping and
 * rejecting are tried on a separate FilaDeTeste, which leaves the shared queue running. Each test
 * first skips itself when the print system's environment is not set.
 */
#include "platform/print/Impressoras.h"
#include "tests/platform/print/SaidaImpressora.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::filaImpressao;
using testsupport::recebidoPelaImpressora;

namespace {

TEST(Impressoras, TheQueueIsInstalledAndIsTheCurrentPrinter)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    EXPECT_TRUE(print::printerNames().contains(filaImpressao())) << print::printerNames().join(u',').toStdString();
    EXPECT_EQ(print::defaultPrinter(), filaImpressao());
}

// Every byte value, a NUL in the middle and no line end: a raw job must not be filtered or converted.
QByteArray bytesCrus()
{
    // The literal is split before "c" because a hex escape takes every hex digit after it: joined,
    // the two would read as \xbac.
    QByteArray dados = "^XA^FDA\xc3\xa7\xc3\xba" "c\xc3\xa3r^FS";
    for (int b = 0; b < 256; ++b)
        dados.append(char(b));
    return dados + "^XZ";
}

TEST(Impressoras, RawJobsReachThePrinterByteForByte)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    const QByteArray dados = bytesCrus();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("etiqueta.prn"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
    // Closing flushes the buffered bytes; queueFile gets only the path and could otherwise find a
    // short or empty file.
    f.close();

    struct Caso { const char *nome; std::function<std::optional<print::JobError>()> envia; };
    // An empty printer name means the current printer. The marker goes to filaImpressao(), so
    // those rows depend on the default being that same queue.
    const Caso casos[] = {
        {"bytes to the named queue", [&] { return print::sendRaw(filaImpressao(), dados, QStringLiteral("t")); }},
        {"bytes to the current printer", [&] { return print::sendRaw(QString(), dados, QStringLiteral("t")); }},
        {"file to the current printer", [&] { return print::queueFile(QString(), arquivo, QStringLiteral("t")); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<print::JobError> erro;
        EXPECT_EQ(recebidoPelaImpressora([&] { erro = c.envia(); }), dados);
        EXPECT_FALSE(erro.has_value()) << erro->text.toStdString();
    }
}

TEST(Impressoras, FailedJobsTellTheirStepAndPrintNothing)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    struct Caso { const char *nome; std::function<std::optional<print::JobError>()> envia; print::JobStep passo; };
    const Caso casos[] = {
        {"unknown printer", [] { return print::sendRaw(QStringLiteral("NAO_EXISTE"), "x", QStringLiteral("t")); },
         print::JobStep::Printer},
        {"missing file", [] { return print::queueFile(filaImpressao(), QStringLiteral("/nao/existe.prn"), QStringLiteral("t")); },
         print::JobStep::Transfer},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<print::JobError> erro;
        EXPECT_EQ(recebidoPelaImpressora([&] { erro = c.envia(); }), QByteArray());
        // Stops here when no error came back, since the lines below dereference the optional.
        ASSERT_TRUE(erro.has_value());
        EXPECT_EQ(erro->step, c.passo);
        EXPECT_NE(erro->code, 0);
        EXPECT_FALSE(erro->text.isEmpty());
    }
}

// A queue that is stopped keeps what it accepts; one that rejects jobs refuses new ones. The print
// system tells both, with the jobs not printed yet; a queue it does not have tells nothing.
TEST(Impressoras, AQueueTellsWhetherItIsStoppedOrRejectingAndWhatWaitsInIt)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    const std::optional<print::QueueStatus> imprimindo = print::queueStatus(filaImpressao());
    ASSERT_TRUE(imprimindo.has_value());
    EXPECT_FALSE(imprimindo->stopped);
    EXPECT_TRUE(imprimindo->accepting);

    testsupport::FilaDeTeste fila;
    // Stopped before the sends, so both jobs stay in the queue and can be counted as waiting.
    fila.para();
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(print::sendRaw(fila.nome(), "^XA^XZ", QStringLiteral("t")).has_value());
    std::optional<print::QueueStatus> estado = print::queueStatus(fila.nome());
    ASSERT_TRUE(estado.has_value());
    EXPECT_TRUE(estado->stopped);
    EXPECT_TRUE(estado->accepting);
    EXPECT_EQ(estado->waiting, 2);

    // Rejecting comes after the two accepted jobs: the third fails at Create, and the count below
    // stays 2.
    fila.recusa();
    const std::optional<print::JobError> recusado = print::sendRaw(fila.nome(), "^XA^XZ", QStringLiteral("t"));
    ASSERT_TRUE(recusado.has_value());
    EXPECT_EQ(recusado->step, print::JobStep::Create);
    estado = print::queueStatus(fila.nome());
    ASSERT_TRUE(estado.has_value());
    EXPECT_TRUE(estado->stopped);
    EXPECT_FALSE(estado->accepting);
    EXPECT_EQ(estado->waiting, 2);

    EXPECT_FALSE(print::queueStatus(QStringLiteral("NAO_EXISTE")).has_value());
}

} // namespace
