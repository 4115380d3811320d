#include "labels/EnvioImpressora.h"

#include "devices/Rotinas.h"
#include "platform/core/Exception.h"
#include "tests/platform/print/SaidaImpressora.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using testsupport::filaImpressao;
using testsupport::recebidoPelaImpressora;

namespace {

// The accented letters take two bytes each in UTF-8, so output in a one-byte code page would fail
// the comparisons.
const QString kTexto = QStringLiteral("^XA^FO50,50^FDAçúcar Ção 1/2^FS^XZ");

QString mensagemPorta(const QString &porta)
{
    return QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// told apart from one that was created empty.
QByteArray lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE returns from this helper only, not from the test that called it. It also forces the
// return type to be void.
void escreverArquivo(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

struct Mensagem
{
    QString texto;
    int fonte;
    // EXPECT_EQ compares whole vectors of messages, which needs equality of both the text and the
    // number.
    bool operator==(const Mensagem &) const = default;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as Mensagem.
void PrintTo(const Mensagem &m, std::ostream *os) { *os << m.fonte << ": " << m.texto.toStdString(); }

// The station of one test: its working folder (with the port map) and the current folder in a
// temporary folder of the test, so that relative port names land there.
class Estacao : public ::testing::Test
{
protected:
    // m_raiz is a member, so its folder already exists, made under the previous TMPDIR, when this
    // body points TMPDIR at it. The redirection must come before PastaTemporaria is first asked
    // for the port map's folder.
    Estacao()
    {
        m_tmpdirAntes = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_raiz.path()));
        m_pastaAntes = QDir::currentPath();
        QDir().mkpath(m_raiz.filePath(QStringLiteral("atual")));
        QDir::setCurrent(m_raiz.filePath(QStringLiteral("atual")));
    }
    ~Estacao() override
    {
        // Leaves the temporary folder before m_raiz, destroyed after this body, removes it;
        // otherwise the process would be left in a deleted current folder.
        QDir::setCurrent(m_pastaAntes);
        qputenv("TMPDIR", m_tmpdirAntes);
    }

    QString caminho(const QString &nome) const { return m_raiz.filePath(nome); }

    // Adds a line such as COM3=device to the [Portas] section of PORTAS.INI. PastaTemporaria must
    // return its path with the separator at the end, since the file name is simply appended. The
    // sync puts the entry on disk before the code under test reads it.
    void mapearPorta(const QString &porta, const QString &dispositivo)
    {
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        mapa.setValue(QStringLiteral("Portas/") + porta, dispositivo);
        mapa.sync();
    }

    // The callback keeps a pointer to the fixture, so it may be used only while the test runs.
    TMostraMensagem registrar()
    {
        return [this](const QString &texto, int fonte) { m_mensagens.push_back({texto, fonte}); };
    }

    QTemporaryDir m_raiz;
    std::vector<Mensagem> m_mensagens;

private:
    QByteArray m_tmpdirAntes;
    QString m_pastaAntes;
};

// File ports: rewritten with the UTF-8 text and CR LF; COM/LPT names through the station's map.
TEST_F(Estacao, EnviaImpressoraRewritesAFilePortWithTheTextAndALineBreak)
{
    mapearPorta(QStringLiteral("COM3"), caminho(QStringLiteral("com3.dev")));
    mapearPorta(QStringLiteral("LPT1"), caminho(QStringLiteral("lpt1.dev")));
    struct Caso { QString porta; QString arquivo; };
    const Caso casos[] = {
        {caminho(QStringLiteral("porta.txt")), caminho(QStringLiteral("porta.txt"))},
        {QStringLiteral("COM3"), caminho(QStringLiteral("com3.dev"))},
        {QStringLiteral("lpt1"), caminho(QStringLiteral("lpt1.dev"))},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porta.toStdString());
        escreverArquivo(c.arquivo, QByteArray(200, 'x'));  // an earlier, longer label must not survive
        EnviaImpressora(kTexto, c.porta);
        EXPECT_EQ(lerArquivo(c.arquivo), kTexto.toUtf8() + "\r\n");
    }
}

// Port names come from the station's configuration: one that names no device, queue or path of its
// own is refused, never made a file in the program's current folder (nor a command).
TEST_F(Estacao, EnviaImpressoraReportsEveryPortFailureWithOneMessage)
{
    const QString fifo = caminho(QStringLiteral("ninguem.le"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    mapearPorta(QStringLiteral("COM4"), QStringLiteral("com4.dev"));  // a map entry that is no path
    const QString portas[] = {
        QStringLiteral("/nao/existe/porta"),
        QStringLiteral("COM9"),  // not in the station's map
        QStringLiteral("COM4"),
        fifo,                    // nobody reads it: it cannot be opened, and nothing hangs
        QStringLiteral("/dev/full"),  // opens, but the write fails
        // Only "TSPRN" and "PRN" in capitals are the current printer; other spellings name nothing.
        QStringLiteral("tsprn"),
        QStringLiteral("prn"),
        QStringLiteral("etiqueta.txt"),
        QStringLiteral("../fora.txt"),
        QStringLiteral("|lpr"),
        caminho(QStringLiteral("antes")) + QChar(0) + QStringLiteral("depois"),
    };
    for (const QString &porta : portas) {
        SCOPED_TRACE(porta.toStdString());
        try {
            EnviaImpressora(kTexto, porta);
            ADD_FAILURE() << "no exception";
        } catch (const core::Exception &e) {
            EXPECT_EQ(e.message(), mensagemPorta(porta));
        }
    }
    EXPECT_EQ(QDir(caminho(QStringLiteral("atual"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("fora.txt"))));
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("antes"))));
}

TEST_F(Estacao, EnviaImpressoraSendsABlankTextNowhere)
{
    const QString arquivo = caminho(QStringLiteral("porta.txt"));
    // The text is tested for blankness before the port is opened. Opening first would create the
    // file, or empty an existing one.
    EnviaImpressora(QStringLiteral(" \t\r\n "), arquivo);
    EXPECT_FALSE(QFile::exists(arquivo));
    // Not even a port that cannot be opened is a failure then.
    EXPECT_NO_THROW(EnviaImpressora(QString(), QStringLiteral("/nao/existe/porta")));
}

TEST_F(Estacao, EnviaImpressoraToThePrinters)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    struct Caso { QString porta; QString texto; QByteArray esperado; };
    const Caso casos[] = {
        {QStringLiteral("GENERIC"), kTexto, kTexto.toUtf8()},  // raw: exactly the text
        {QStringLiteral("generic"), kTexto, kTexto.toUtf8()},
        {QStringLiteral("TSPRN"), kTexto, kTexto.toUtf8() + "\r\n"},
        // The label dialog's first port: the current printer, as the device of that name was.
        {QStringLiteral("PRN"), kTexto, kTexto.toUtf8() + "\r\n"},
        // A queue of the print system by its name.
        {filaImpressao(), kTexto, kTexto.toUtf8() + "\r\n"},
        {QStringLiteral("GENERIC"), QStringLiteral("   "), QByteArray()},
        {QStringLiteral("TSPRN"), QStringLiteral("\r\n"), QByteArray()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.porta + u' ' + c.texto).toStdString());
        EXPECT_EQ(recebidoPelaImpressora([&] { EnviaImpressora(c.texto, c.porta); }), c.esperado);
    }
    EXPECT_EQ(QDir(caminho(QStringLiteral("atual"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(Estacao, ImprimeRawFallsBackToTheCurrentPrinter)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    // Both names must deliver the same bytes. The fallback stays a raw send: no CR LF is added,
    // unlike a send to TSPRN.
    for (const QString &filtro : {QStringLiteral("Generic"), QStringLiteral("NENHUMA_IMPRESSORA_ASSIM")}) {
        SCOPED_TRACE(filtro.toStdString());
        EXPECT_EQ(recebidoPelaImpressora([&] { ImprimeRaw(filtro, kTexto); }), kTexto.toUtf8());
    }
}

// A label file of the old layouts: lines ended either way, joined without separators.
TEST_F(Estacao, ImprimePortaJoinsTheFileLinesAndSendsThemToThePort)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    const QString arquivo = caminho(QStringLiteral("etiqueta_123"));
    escreverArquivo(arquivo, "N\r\nA50,50,0,3,1,1,N,\"Ção\"\nP1");
    const QByteArray juntas = "NA50,50,0,3,1,1,N,\"Ção\"P1";
    mapearPorta(QStringLiteral("LPT2"), caminho(QStringLiteral("lpt2.dev")));

    struct Caso { QString porta; QByteArray impressora; QString arquivoPorta; };
    const Caso casos[] = {
        {QStringLiteral("TSPRN"), juntas + "\r\n", {}},
        {QStringLiteral("PRN"), juntas + "\r\n", {}},
        {QStringLiteral("Generic"), juntas, {}},
        {QStringLiteral("LPT2"), {}, caminho(QStringLiteral("lpt2.dev"))},
        {filaImpressao(), juntas + "\r\n", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porta.toStdString());
        bool falhou = true;
        EXPECT_EQ(recebidoPelaImpressora([&] { falhou = ImprimePorta(arquivo, c.porta, registrar()); }), c.impressora);
        EXPECT_FALSE(falhou);
        if (!c.arquivoPorta.isEmpty()) {
            EXPECT_EQ(lerArquivo(c.arquivoPorta), juntas + "\r\n");
        }
    }
    EXPECT_EQ(m_mensagens, std::vector<Mensagem>{});
}

TEST_F(Estacao, ImprimePortaFailures)
{
    const QString etiqueta = caminho(QStringLiteral("etiqueta_1"));
    escreverArquivo(etiqueta, "^XA^XZ\r\n");
    const QString vazia = caminho(QStringLiteral("etiqueta_vazia"));
    escreverArquivo(vazia, "");
    const QString pasta = caminho(QStringLiteral("uma_pasta"));
    QDir().mkpath(pasta);
    // A link in a label file's place is not read through: what it points to is not the label.
    const QString link = caminho(QStringLiteral("etiqueta_link"));
    ASSERT_TRUE(QFile::link(etiqueta, link));

    struct Caso { QString arquivo; QString porta; bool falhou; std::vector<Mensagem> mensagens; };
    const Caso casos[] = {
        {caminho(QStringLiteral("nao_existe")), caminho(QStringLiteral("p")), true, {}},
        {vazia, QStringLiteral("/nao/existe/porta"), false, {}},  // nothing to send: done
        {pasta, caminho(QStringLiteral("p")), true,
         {{QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + pasta + QStringLiteral("\"!"), 20}}},
        {link, caminho(QStringLiteral("p")), true,
         {{QStringLiteral("Problemas ao ler o arquivo de impressão \"") + link + QStringLiteral("\"!"), 20}}},
        {etiqueta, QStringLiteral("/nao/existe/porta"), true,
         {{QStringLiteral("Problemas ao abrir a porta /nao/existe/porta da impressora !"), 20}}},
        {etiqueta, QStringLiteral("COM7"), true, {{QStringLiteral("Problemas ao abrir a porta COM7 da impressora !"), 20}}},
        // A name of no device, queue or path is not a file in the current folder.
        {etiqueta, QStringLiteral("prn"), true, {{QStringLiteral("Problemas ao abrir a porta prn da impressora !"), 20}}},
        {etiqueta, QStringLiteral("/dev/full"), true, {{QStringLiteral("Problemas ao enviar dados para a impressora !"), 20}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.arquivo + u' ' + c.porta).toStdString());
        m_mensagens.clear();
        EXPECT_EQ(ImprimePorta(c.arquivo, c.porta, registrar()), c.falhou);
        EXPECT_EQ(m_mensagens, c.mensagens);
    }
    EXPECT_EQ(lerArquivo(caminho(QStringLiteral("p"))), QByteArray("<missing>"));
    EXPECT_EQ(QDir(caminho(QStringLiteral("atual"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(Estacao, ImprimeSpoolQueuesTheFileAsItIs)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    const QString arquivo = caminho(QStringLiteral("etiqueta_55"));
    // Line breaks and control bytes must reach the queue untouched, in contrast to ImprimePorta,
    // which joins the lines.
    const QByteArray dados = "linha 1\r\nlinha 2 Ção\r\n\x01\x02";
    escreverArquivo(arquivo, dados);
    // An empty printer name means the current printer; the second round names the test queue
    // itself. Both must deliver the same bytes.
    for (const QString &impressora : {QString(), filaImpressao()}) {
        SCOPED_TRACE(impressora.toStdString());
        int resultado = -1;
        EXPECT_EQ(recebidoPelaImpressora([&] { resultado = ImprimeSpool(arquivo, impressora, registrar()); }), dados);
        EXPECT_EQ(resultado, 0);
    }
    EXPECT_EQ(m_mensagens, std::vector<Mensagem>{});
}

// The carriage return is part of the text and has to match exactly. An unknown printer name and a
// missing current printer both give this message.
const QString kSemImpressora = QStringLiteral(
    "Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use impressão "
    "diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!");

TEST_F(Estacao, ImprimeSpoolFailures)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    const QString arquivo = caminho(QStringLiteral("etiqueta_56"));
    escreverArquivo(arquivo, "^XA^XZ");
    // inicio holds only the beginning of the message, because the technical error code at its end
    // depends on the system.
    struct Caso { QString arquivo; QString impressora; QString inicio; };
    const Caso casos[] = {
        {arquivo, QStringLiteral("NAO_EXISTE"), kSemImpressora},
        {caminho(QStringLiteral("nao_existe")), QString(),
         QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico do Erro => ")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE((c.arquivo + u' ' + c.impressora).toStdString());
        m_mensagens.clear();
        // Zero is success for ImprimeSpool, so starting from it makes the non-zero check prove
        // that the call set a failure.
        int resultado = 0;
        EXPECT_EQ(recebidoPelaImpressora([&] { resultado = ImprimeSpool(c.arquivo, c.impressora, registrar()); }),
                  QByteArray());
        EXPECT_NE(resultado, 0);
        // An assertion rather than an expectation, as the next lines index the first message and
        // must not run on an empty list.
        ASSERT_EQ(m_mensagens.size(), 1u);
        EXPECT_TRUE(m_mensagens[0].texto.startsWith(c.inicio)) << m_mensagens[0].texto.toStdString();
        EXPECT_EQ(m_mensagens[0].fonte, 9);
    }
}

// A workstation whose default printer names a queue that is not installed has no current printer.
TEST_F(Estacao, ImprimeSpoolWithoutACurrentPrinter)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    const QByteArray lpdestAntes = qgetenv("LPDEST");
    // CUPS takes the default printer from LPDEST when it is set, so naming a queue that does not
    // exist leaves the station without a current printer.
    qputenv("LPDEST", "FILA_REMOVIDA");
    const QString arquivo = caminho(QStringLiteral("etiqueta_57"));
    escreverArquivo(arquivo, "^XA^XZ");
    int resultado = 0;
    const QByteArray recebido =
        recebidoPelaImpressora([&] { resultado = ImprimeSpool(arquivo, QString(), registrar()); });
    // Put back before the checks, so a failing one cannot leave it changed for later tests. isNull
    // tells an unset variable from an empty one, and an unset one is removed again.
    if (lpdestAntes.isNull())
        qunsetenv("LPDEST");
    else
        qputenv("LPDEST", lpdestAntes);
    EXPECT_EQ(recebido, QByteArray());
    EXPECT_NE(resultado, 0);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(m_mensagens, (std::vector<Mensagem>{{kSemImpressora, 9}}));
}

// A queue that will not print what it gets is told after each send, with the labels waiting in it:
// stopped, the label is queued all the same; rejecting too, it is refused after that word.
TEST_F(Estacao, AStoppedOrRejectingQueueIsToldAfterTheSend)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    testsupport::FilaDeTeste fila;
    fila.para();
    const QString arquivo = caminho(QStringLiteral("etiqueta_58"));
    escreverArquivo(arquivo, "^XA^XZ");
    const auto aviso = [&](const char *estado, int aguardando) {
        return Mensagem{QStringLiteral("Impressora ") + fila.nome() + QString::fromUtf8(estado)
                            + QStringLiteral("! Etiquetas aguardando na fila de impressão: ") + QString::number(aguardando),
                        20};
    };
    struct Caso
    {
        const char *nome;
        std::function<bool()> envia;  // true when the send failed
        std::vector<Mensagem> mensagens;
    };
    const Caso parada[] = {
        {"EnviaImpressora", [&] { EnviaImpressora(kTexto, fila.nome(), registrar()); return false; }, {aviso(" parada", 1)}},
        {"ImprimePorta", [&] { return ImprimePorta(arquivo, fila.nome(), registrar()); }, {aviso(" parada", 2)}},
        {"ImprimeSpool", [&] { return ImprimeSpool(arquivo, fila.nome(), registrar()) != 0; }, {aviso(" parada", 3)}},
    };
    for (const Caso &c : parada) {
        SCOPED_TRACE(c.nome);
        m_mensagens.clear();
        EXPECT_FALSE(c.envia());
        EXPECT_EQ(m_mensagens, c.mensagens);
    }

    fila.recusa();
    m_mensagens.clear();
    EXPECT_THROW(EnviaImpressora(kTexto, fila.nome(), registrar()), core::Exception);
    EXPECT_EQ(m_mensagens, std::vector<Mensagem>{aviso(" parada e não está aceitando impressões", 3)});
    m_mensagens.clear();
    EXPECT_NE(ImprimeSpool(arquivo, fila.nome(), registrar()), 0);
    ASSERT_EQ(m_mensagens.size(), 2u);
    EXPECT_EQ(m_mensagens[0], aviso(" parada e não está aceitando impressões", 3));
    EXPECT_TRUE(m_mensagens[1].texto.startsWith(QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!")))
        << m_mensagens[1].texto.toStdString();
}

} // namespace

namespace {

// A screen's text output, by port name: the current printer for "TSPRN" and an unmapped "PRN", the
// mapped device otherwise, a file for other names; the lines end with CR LF, and a port that cannot
// be opened fails when the output is made.
TEST_F(Estacao, TSaidaTextoPortaRoutesEachPortName)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    mapearPorta(QStringLiteral("LPT1"), caminho(QStringLiteral("lpt1.dev")));
    struct Caso
    {
        const char *nome;
        QString porta;
        QString mapaPRN;       // where the port map sends PRN, when it names it
        QString arquivo;       // the file or device that should hold the lines
        bool naImpressora;
    } casos[] = {
        {"TSPRN", QStringLiteral("TSPRN"), {}, {}, true},
        {"PRN sem mapa", QStringLiteral("PRN"), {}, {}, true},
        {"PRN mapeada", QStringLiteral("PRN"), caminho(QStringLiteral("prn.dev")), caminho(QStringLiteral("prn.dev")), false},
        {"LPT1 mapeada", QStringLiteral("LPT1"), {}, caminho(QStringLiteral("lpt1.dev")), false},
        {"arquivo", caminho(QStringLiteral("etiqueta.txt")), {}, caminho(QStringLiteral("etiqueta.txt")), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QSettings mapa(PastaTemporaria() + QStringLiteral("PORTAS.INI"), QSettings::IniFormat);
        if (c.mapaPRN.isEmpty())
            mapa.remove(QStringLiteral("Portas/PRN"));
        else
            mapa.setValue(QStringLiteral("Portas/PRN"), c.mapaPRN);
        mapa.sync();
        if (!c.arquivo.isEmpty())
            escreverArquivo(c.arquivo, "conteúdo antigo que some\r\n");
        const QByteArray impresso = recebidoPelaImpressora([&] {
            TSaidaTextoPorta saida(c.porta);
            saida.EscreveLinha(QStringLiteral("CLASSIF.: UE"));
            saida.EscreveLinha(QStringLiteral("Ação 0001"));
            saida.Fecha();
        });
        const QByteArray linhas = QStringLiteral("CLASSIF.: UE\r\nAção 0001\r\n").toUtf8();
        EXPECT_EQ(impresso, c.naImpressora ? linhas : QByteArray());
        if (!c.arquivo.isEmpty()) {
            EXPECT_EQ(lerArquivo(c.arquivo), linhas);
        }
    }
    // An unmapped device name cannot be opened, nor a name that is no path.
    for (const QString &porta : {QStringLiteral("COM7"), QStringLiteral("etiqueta.txt")}) {
        try {
            TSaidaTextoPorta saida(porta);
            ADD_FAILURE() << porta.toStdString() << " was opened";
        } catch (const core::Exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), mensagemPorta(porta));
        }
    }
    EXPECT_EQ(QDir(caminho(QStringLiteral("atual"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // A file that cannot be written fails when the lines go out.
    TSaidaTextoPorta saida(caminho(QStringLiteral("pasta/que/nao/ha/etiqueta.txt")));
    saida.EscreveLinha(QStringLiteral("X"));
    EXPECT_THROW(saida.Fecha(), core::Exception);
}

} // namespace
