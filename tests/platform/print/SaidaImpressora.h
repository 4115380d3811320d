#pragma once

// The private print system of scripts/test (scripts/lib/cups.sh): CUPS_SERVER names its socket, its one
// raw queue NORVA_CUPS_FILA is the default destination, and the printer sink behind that queue appends
// what it receives to NORVA_SINK_SAIDA. Tests that use it share the sink, so CTest runs them one at a
// time (the RESOURCE_LOCK of their CMakeLists).

#include "platform/print/Impressoras.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Skips the test when the private print system is not running.
#define NORVA_REQUIRE_PRINT_SYSTEM()                                                                        \
    do {                                                                                                    \
        if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("NORVA_SINK_SAIDA") \
            || qEnvironmentVariableIsEmpty("NORVA_CUPS_FILA"))                                              \
            GTEST_SKIP() << "No private print system: run through scripts/test (scripts/lib/cups.sh sets "  \
                            "CUPS_SERVER, NORVA_CUPS_FILA and NORVA_SINK_SAIDA).";                          \
    } while (false)

inline QString filaImpressao() { return qEnvironmentVariable("NORVA_CUPS_FILA"); }

inline QByteArray conteudoSink()
{
    QFile saida(qEnvironmentVariable("NORVA_SINK_SAIDA"));
    return saida.open(QIODevice::ReadOnly) ? saida.readAll() : QByteArray();
}

// Runs `envia`, then queues a marker job on the same queue, and returns what the sink received in
// between: the queue prints in order, so once the marker is in, everything `envia` queued is too.
inline QByteArray recebidoPelaImpressora(const std::function<void()> &envia)
{
    const qsizetype inicio = conteudoSink().size();
    envia();
    const QByteArray marca = "<fim " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + ">";
    if (const auto erro = print::sendRaw(filaImpressao(), marca, QStringLiteral("marca"))) {
        ADD_FAILURE() << "the marker job was refused: " << erro->text.toStdString();
        return {};
    }
    QByteArray recebido;
    const bool chegou = QTest::qWaitFor([&] {
        recebido = conteudoSink().mid(inicio);
        return recebido.endsWith(marca);
    }, 30000);
    EXPECT_TRUE(chegou) << "the sink did not receive the marker; it has: " << recebido.toStdString();
    return recebido.left(recebido.size() - marca.size());
}

// A queue of the test's own on the private print system, stopped and/or rejecting jobs as an operator's
// cupsdisable and cupsreject leave it. Its device is a port nobody listens on: the queue is never
// started, so nothing it holds reaches the shared sink. Removed with its jobs at the end.
class FilaDeTeste
{
public:
    FilaDeTeste() : m_nome(QStringLiteral("ETIQUETAS_TESTE_%1").arg(QCoreApplication::applicationPid()))
    {
        executa(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_nome, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("socket://127.0.0.1:9")});
    }
    ~FilaDeTeste() { executa(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_nome}); }
    FilaDeTeste(const FilaDeTeste &) = delete;
    FilaDeTeste &operator=(const FilaDeTeste &) = delete;

    const QString &nome() const { return m_nome; }
    void para() { executa(QStringLiteral("cupsdisable"), {m_nome}); }
    void recusa() { executa(QStringLiteral("cupsreject"), {m_nome}); }

private:
    static void executa(const QString &comando, const QStringList &argumentos)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(comando, argumentos);
        const bool terminou = p.waitForFinished(30000);
        EXPECT_TRUE(terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << comando.toStdString() << ": " << p.readAll().toStdString();
    }

    QString m_nome;
};

} // namespace testsupport
