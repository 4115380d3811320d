#include "labels/U_GeraEtiquetaProducao.h"

#include "framework/U_MensagemPadrao.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Application.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_NORVA.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/platform/print/SaidaImpressora.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QLabel>
#include <QTemporaryDir>

#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DialogScript;

// Texts and bytes compared in the checks are shown as text when they differ.
static void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}
static void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace {

// One company whose line 1 has the factory code 7; boxes are numbered from the sequence.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico Teste', '1234');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, codigo_fabrica)
    VALUES (1, 1, 'DESOSSA', 'D', 7);
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, 101, 'PICANHA');
INSERT INTO norva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, descricao) VALUES (1, 1, 'CARNE RESFRIADA');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia) VALUES
    (1, 1, 1, CURRENT_DATE, 1), (2, 1, 1, CURRENT_DATE, 2);
INSERT INTO norva_pcp.prateleira (id_prateleira, codigo_empresa, numero_prateleira, corredor, sequencial_produto) VALUES (1, 1, 1, 1, 1);
INSERT INTO norva_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem) VALUES (11, 1, 1), (12, 1, 2), (13, 1, 3);
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, sql, novo_layout, layout_etiqueta, ativo) VALUES
    (10, 'CAIXA ZPL', 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL', 1, '^XA^FO20,20^FD<<CAIXA>>^FS^XZ', 1),
    (20, 'CAIXA TEXTO', 'SELECT :NUMERO_CAIXA CAIXA, ''PICANHA'' PRODUTO FROM DUAL', 0, NULL, 1),
    (50, 'CAMPO ERRADO', 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL', 0, NULL, 1),
    (40, 'SEM DADOS', 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL WHERE 1 = 0', 0, NULL, 1),
    (30, 'LISTA DA TELA', 'SELECT MIN(NUMERO) || ''+'' || MAX(NUMERO) CAIXA, COUNT(*) QTD FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1',
     1, '[<<CAIXA>>/<<QTD>>]', 1);
INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (21, 20, 1, 0), (22, 20, 2, 1);
INSERT INTO norva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES (51, 50, 1, 0);
INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_registro, ordem, tipo, tamanho, conteudo, nome, elimina_espaco_vazio) VALUES
    (21, 1, 'C', NULL, 'CX:', 'ROTULO', 0), (21, 2, 'V', NULL, 'CAIXA', 'CAIXA', 1), (22, 1, 'V', 10, 'PRODUTO', 'PRODUTO', 0),
    (51, 1, 'V', NULL, 'COLUNA_QUE_NAO_HA', 'X', 0);
)SQL";

// Every message of the runs, answered OK: the standard message box's text.
class Mensagens : public ui::DialogSeam
{
public:
    Mensagens() : m_anterior(ui::installDialogSeam(this)) {}
    ~Mensagens() override { ui::installDialogSeam(m_anterior); }
    int handle(ui::DialogRequest &pedido) override
    {
        if (auto *caixa = qobject_cast<TF_MensagemPadrao *>(pedido.form))
            textos << caixa->lblMsg->text();
        else
            textos << pedido.text;
        return ui::mrOk;
    }
    QStringList textos;

private:
    ui::DialogSeam *m_anterior;
};

class GeraEtiqueta : public ::testing::Test
{
protected:
    GeraEtiqueta()
    {
        server.useAsSystemServer();
        server.execSuper(QString::fromUtf8(kPlanta));
        module = std::make_unique<TDataModule_Library>();
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
        TGeraEtiquetaTesteira::AoTerminar = [this](const TEtiqueta &e) { terminadas.push_back(e); };
        QObject::connect(&status, &QStatusBar::messageChanged, &status, [this](const QString &texto) {
            if (!texto.isEmpty())
                textos << texto;
        });
    }
    ~GeraEtiqueta() override
    {
        TGeraEtiquetaTesteira::AoTerminar = nullptr;
        ui::TApplication::instance().OnException = nullptr;
    }

    // A request of `quantidade` boxes of line 1 that writes their lots and prints nothing.
    TEtiqueta pedido(int quantidade) const
    {
        TEtiqueta e{};
        e.qtdEtiquetas = quantidade;
        e.geraLoteEntrada = true;
        e.idLinhaProducao = 1;
        e.sequencialProduto = 1;
        e.codigoProduto = QStringLiteral("101");
        e.pesoLiquido = 12.5;
        e.qtdPC = 4;
        e.dataProducao = DataHoraServidor();
        e.dataValidade = DataHoraServidor();
        e.dataImpressa = DataHoraServidor();
        e.nomeTerminal = QStringLiteral("ESTACAO01");
        e.idParametroLote = 1;
        e.BarraStatus = const_cast<QStatusBar *>(&status);
        e.BarraProgressao = const_cast<QProgressBar *>(&progresso);
        return e;
    }

    // Waits until `n` runs have ended.
    bool esperaTerminar(size_t n)
    {
        return QTest::qWaitFor([&] { return terminadas.size() >= n; }, 60000);
    }

    QString noServidor(const QString &sql) const { return server.scalarSuper(sql); }
    // The boxes written, in the order they were written.
    QStringList caixas() const
    {
        const QString lista = noServidor(QStringLiteral(
            "SELECT string_agg(numero_caixa, ',' ORDER BY id_lote_entrada) FROM norva_pcp.lote_entrada"));
        return lista.isEmpty() ? QStringList() : lista.split(u',');
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    QStatusBar status;
    QProgressBar progresso;
    std::vector<TEtiqueta> terminadas;
    QStringList textos;
    QStringList erros;
};

// Each box of a run gets a number of its own, unless the caller gave the first one or exempted the
// run; the status bar and the gauge follow the labels.
TEST_F(GeraEtiqueta, NumeraCadaCaixaEMostraOAndamento)
{
    Mensagens mensagens;
    struct Caso
    {
        const char *nome;
        int quantidade;
        const char *numeroCaixa;
        const char *parametro;  // the company's numbering parameters, or none
        QStringList esperadas;
        QStringList status;
    };
    const Caso casos[] = {
        {"zero etiquetas", 0, "", nullptr, {"00000001"}, {"Etiquetas : 1 de 0", "Etiquetas Impressas: 1 de 1"}},
        {"primeira dada", 3, "A1", nullptr, {"A1", "00000002", "00000003"},
         {"Etiquetas : 1 de 3", "Etiquetas Impressas: 1 de 3", "Etiquetas Impressas: 2 de 3", "Etiquetas Impressas: 3 de 3"}},
        {"isento", 2, "isento", nullptr, {"isento", "isento"}, {}},
        {"com a fábrica", 2, "", "'000000', 1", {"000004007", "000005007"}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        server.execSuper(QStringLiteral("DELETE FROM norva_pcp.lote_entrada; DELETE FROM norva_pcp.parametro_numero_etiqueta;"));
        if (c.parametro)
            server.execSuper(QStringLiteral("INSERT INTO norva_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa,"
                                            " imprime_empresa) VALUES (1, %1)").arg(QLatin1String(c.parametro)));
        textos.clear();
        const size_t antes = terminadas.size();
        TEtiqueta e = pedido(c.quantidade);
        e.numeroCaixa = QString::fromUtf8(c.numeroCaixa);
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        ASSERT_TRUE(esperaTerminar(antes + 1));
        EXPECT_EQ(caixas(), c.esperadas);
        if (!c.status.isEmpty()) {
            EXPECT_EQ(textos, c.status);
        }
        EXPECT_EQ(progresso.value(), std::max(c.quantidade, 1));
        EXPECT_TRUE(terminadas.back().retornoValidacaoTesteira);
    }
    EXPECT_EQ(mensagens.textos, QStringList());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Two runs that print straight to a port hold the print lock one after the other: every box of the
// first is written before any of the second. A spooled run takes no lock and runs beside them.
TEST_F(GeraEtiqueta, DuasExecucoesSemSpoolNaoSeIntercalam)
{
    Mensagens mensagens;
    QWidget painel;
    std::vector<TEtiqueta> pedidos;
    for (const char *prefixo : {"A", "B"}) {
        TEtiqueta e = pedido(3);
        e.numeroCaixa = QString::fromLatin1(prefixo);
        e.pnlConfirmaPesagem = &painel;
        e.BarraStatus = nullptr;
        pedidos.push_back(e);
    }
    TGeraEtiquetaTesteira::CriarEtq(pedidos[0], false);
    TGeraEtiquetaTesteira::CriarEtq(pedidos[1], false);
    ASSERT_TRUE(esperaTerminar(2));
    // Each run writes its given box and two numbered ones; a run's boxes come together.
    const QStringList escritas = caixas();
    ASSERT_EQ(escritas.size(), 6);
    const QString primeira = escritas[0];
    EXPECT_TRUE(primeira == QLatin1String("A") || primeira == QLatin1String("B"));
    EXPECT_EQ(escritas[3], primeira == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A"));
    EXPECT_FALSE(painel.isVisible());

    // A spooled run does not wait: it ends while a locked run is still between its labels.
    server.execSuper(QStringLiteral("DELETE FROM norva_pcp.lote_entrada"));
    TEtiqueta lento = pedido(3);
    lento.numeroCaixa = QStringLiteral("L");
    lento.pnlConfirmaPesagem = &painel;
    lento.BarraStatus = nullptr;
    TEtiqueta spool = pedido(1);
    spool.numeroCaixa = QStringLiteral("S");
    spool.usaSpoolImpressora = true;
    spool.BarraStatus = nullptr;
    SecaoImpressao.Acquire();  // as a run of another screen that holds the lock
    TGeraEtiquetaTesteira::CriarEtq(lento, false);
    TGeraEtiquetaTesteira::CriarEtq(spool, false);
    const bool spoolTerminou = QTest::qWaitFor([&] { return terminadas.size() >= 3; }, 30000);
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("S")});
    SecaoImpressao.Release();
    ASSERT_TRUE(spoolTerminou);
    ASSERT_TRUE(esperaTerminar(4));
    EXPECT_EQ(caixas().size(), 4);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A termination asked for during label 2 of 5 lets label 2 finish and generates no further label.
TEST_F(GeraEtiqueta, TerminarDuranteASegundaEtiquetaTerminaSoElas)
{
    Mensagens mensagens;
    TGeraEtiquetaTesteira *execucao = nullptr;
    QObject::connect(&status, &QStatusBar::messageChanged, &status, [&execucao](const QString &texto) {
        if (texto == QLatin1String("Etiquetas Impressas: 2 de 5") && execucao)
            execucao->Terminate();
    });
    TEtiqueta e = pedido(5);
    execucao = TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    EXPECT_EQ(caixas().size(), 2);
    EXPECT_EQ(textos.last(), QStringLiteral("Etiquetas Impressas: 2 de 5"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Each label of a run is printed with its own box number: a new-style layout's template filled and
// sent raw to the printer whose name contains "GENERIC", an old-style layout's records joined and
// written to a file port or queued on the current printer.
TEST_F(GeraEtiqueta, ImprimeCadaEtiquetaNoSeuDestino)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    Mensagens mensagens;
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("porta.prn"));
    QFile::remove(QStringLiteral("PRN"));  // left in the current folder by an earlier build
    struct Caso
    {
        const char *nome;
        double layout;
        QString porta;
        bool spool;
        int quantidade;
        QByteArray naImpressora;
        QByteArray naPorta;
    };
    const Caso casos[] = {
        {"novo layout, três etiquetas", 10, QStringLiteral("generic"), false, 3,
         "^XA^FO20,20^FDA1^FS^XZ^XA^FO20,20^FD00000001^FS^XZ^XA^FO20,20^FD00000002^FS^XZ", {}},
        // The label dialog's first port is the current printer, never a file "PRN" in the current folder.
        {"novo layout na PRN", 10, QStringLiteral("PRN"), false, 1, "^XA^FO20,20^FDA1^FS^XZ\r\n", {}},
        {"layout antigo na porta", 20, porta, false, 1, {}, "CX:A1PICANHA\r\n"},
        {"layout antigo no spool", 20, QString(), true, 1, "CX:A1\r\nPICANHA\r\n", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(porta);
        TEtiqueta e = pedido(c.quantidade);
        e.geraLoteEntrada = false;
        e.imprimeTesteira = true;
        e.numeroCaixa = QStringLiteral("A1");
        e.idLayoutImpressao = c.layout;
        e.portaImpressora = c.porta;
        e.usaSpoolImpressora = c.spool;
        const size_t antes = terminadas.size();
        const QByteArray impresso = testsupport::recebidoPelaImpressora([&] {
            TGeraEtiquetaTesteira::CriarEtq(e, false);
            ASSERT_TRUE(esperaTerminar(antes + 1));
        });
        EXPECT_EQ(impresso, c.naImpressora);
        QFile arquivo(porta);
        EXPECT_EQ(arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray(), c.naPorta);
        EXPECT_TRUE(terminadas.back().retornoValidacaoTesteira);
        // The layout's use is recorded.
        EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_ven.layout_exp WHERE data_utilizacao IS NOT NULL AND id_layout_exp = %1")
                                 .arg(c.layout)),
                  QStringLiteral("1"));
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("PRN")));
    EXPECT_EQ(mensagens.textos, QStringList());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The current printer's queue stopped: each label waits there, and the run says so after each one,
// naming the printer and the labels waiting. Once the queue also rejects jobs, the next label is
// refused with the port's message after the same word on the queue.
TEST_F(GeraEtiqueta, UmaFilaParadaOuQueRecusaEAvisada)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    Mensagens mensagens;
    testsupport::FilaDeTeste fila;
    fila.para();
    const QByteArray lpdestAntes = qgetenv("LPDEST");
    qputenv("LPDEST", fila.nome().toUtf8());
    const auto volta = qScopeGuard([&] {
        if (lpdestAntes.isNull())
            qunsetenv("LPDEST");
        else
            qputenv("LPDEST", lpdestAntes);
    });
    const auto aviso = [&](const QString &estado, int aguardando) {
        return QStringLiteral("Impressora ") + fila.nome() + estado
               + QStringLiteral("! Etiquetas aguardando na fila de impressão: ") + QString::number(aguardando);
    };
    struct Caso
    {
        const char *nome;
        double layout;
        QString porta;
        bool recusa;
        QStringList mensagens;
        bool impressa;
    };
    const Caso casos[] = {
        {"novo layout, duas etiquetas", 10, QStringLiteral("PRN"), false,
         {aviso(QStringLiteral(" parada"), 1), aviso(QStringLiteral(" parada"), 2)}, true},
        {"layout antigo", 20, QStringLiteral("TSPRN"), false, {aviso(QStringLiteral(" parada"), 3)}, true},
        {"novo layout, fila que recusa", 10, QStringLiteral("TSPRN"), true,
         {aviso(QStringLiteral(" parada e não está aceitando impressões"), 3),
          QStringLiteral("Problemas ao abrir conexão com a porta TSPRN da impressora !")},
         false},
        {"layout antigo, fila que recusa", 20, QStringLiteral("PRN"), true,
         {aviso(QStringLiteral(" parada e não está aceitando impressões"), 3),
          QStringLiteral("Problemas ao abrir a porta PRN da impressora !")},
         false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.recusa)
            fila.recusa();
        mensagens.textos.clear();
        TEtiqueta e = pedido(c.layout == 10 && !c.recusa ? 2 : 1);
        e.geraLoteEntrada = false;
        e.imprimeTesteira = true;
        e.numeroCaixa = QStringLiteral("P1");
        e.idLayoutImpressao = c.layout;
        e.portaImpressora = c.porta;
        const size_t antes = terminadas.size();
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        ASSERT_TRUE(esperaTerminar(antes + 1));
        EXPECT_EQ(mensagens.textos, c.mensagens);
        EXPECT_EQ(terminadas.back().retornoValidacaoTesteira, c.impressa);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A label whose print fails shows the port's message and undoes the lot it wrote, with the reason;
// the run goes on with the next label.
TEST_F(GeraEtiqueta, UmaImpressaoQueFalhaDesfazOLoteDaCaixa)
{
    Mensagens mensagens;
    TEtiqueta e = pedido(2);
    e.imprimeTesteira = true;
    e.numeroCaixa = QStringLiteral("F1");
    e.idLayoutImpressao = 20;
    e.portaImpressora = QStringLiteral("/pasta/que/nao/existe/porta.prn");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    EXPECT_EQ(caixas(), QStringList());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT string_agg(numero_caixa || ':' || motivo, ',' ORDER BY id_lote_entrada)"
                                        "  FROM norva_pcp.lote_entrada_excluido WHERE cancelamento_impressao = 1")),
              QStringLiteral("F1:04-Falha na impressão,00000001:04-Falha na impressão"));
    EXPECT_EQ(mensagens.textos, QStringList(2, QStringLiteral("Problemas ao abrir a porta /pasta/que/nao/existe/porta.prn da impressora !")));
    EXPECT_FALSE(terminadas.back().retornoValidacaoTesteira);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The first validated box of a run takes the slaughter-lot shares (two shares of one lot become one
// row); every box goes to the next free position of its product's shelf.
TEST_F(GeraEtiqueta, AsPartesDosLotesDeAbateEAsPrateleirasDasCaixas)
{
    Mensagens mensagens;
    TEtiqueta e = pedido(2);
    e.numeroCaixa = QStringLiteral("P1");
    e.atualizaLoteAbate = 1;
    e.listaLoteAbate = std::make_shared<TListaLoteAbate>(TListaLoteAbate{
        {core::Variant(1), core::Variant(3)}, {core::Variant(1), core::Variant(2)}, {core::Variant(2), core::Variant(4)}});
    e.atualizaPrateleira = true;
    e.tipoPrateleira = QStringLiteral("P");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    EXPECT_EQ(noServidor(QStringLiteral("SELECT string_agg(l.numero_caixa || ':' || s.id_lote_abate || '=' || s.quantidade_peca, ','"
                                        "       ORDER BY l.numero_caixa, s.id_lote_abate)"
                                        "  FROM norva_pcp.lote_entrada_lote_abate s JOIN norva_pcp.lote_entrada l USING (id_lote_entrada)")),
              QStringLiteral("P1:1=5,P1:2=4"));
    EXPECT_EQ(noServidor(QStringLiteral("SELECT last_value FROM norva_pcp.sq_lote_entrada_lote_abate")), QStringLiteral("3"));
    EXPECT_EQ(noServidor(QStringLiteral("SELECT string_agg(i.ordem || ':' || COALESCE(l.numero_caixa, '-'), ',' ORDER BY i.ordem)"
                                        "  FROM norva_pcp.item_prateleira i LEFT JOIN norva_pcp.lote_entrada l USING (id_lote_entrada)")),
              QStringLiteral("1:P1,2:00000001,3:-"));
    EXPECT_EQ(mensagens.textos, QStringList());
}

// An old-style label without data lists the query's parameters, undoes its box with "02-" and is not
// printed.
TEST_F(GeraEtiqueta, UmaEtiquetaSemDadosDesfazACaixaEListaOsParametros)
{
    Mensagens mensagens;
    TEtiqueta e = pedido(1);
    e.imprimeTesteira = true;
    e.numeroCaixa = QStringLiteral("V1");
    e.idLayoutImpressao = 40;
    e.portaImpressora = QStringLiteral("/dev/null");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    const QString esperada = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (40) ! Parametros: "
                                            "NUMERO_CAIXA = V1\rTotal parametros: 1");
    EXPECT_EQ(mensagens.textos, QStringList{esperada});
    EXPECT_EQ(caixas(), QStringList());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT motivo FROM norva_pcp.lote_entrada_excluido")), QStringLiteral("02-") + esperada);
    EXPECT_FALSE(terminadas.back().retornoValidacaoTesteira);
}

// A second copy marks its box before printing and records the copy; a print that fails takes the mark
// back and keeps the record. The carcass's slaughter records are marked printed the first time, as a
// second copy the next.
TEST_F(GeraEtiqueta, SegundaViaMarcaACaixaEOsRegistrosDeAbate)
{
    server.execSuper(QStringLiteral(
        "INSERT INTO norva_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES (3, 'ETIQUETA RASGADA');"
        "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, id_linha_producao)"
        "    VALUES (500, 1, 'S1', 1, 1);"
        "INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,"
        "    sequencia_abate, cracha) VALUES (1, 1, 1, CURRENT_DATE, 1, 1, '0042'), (2, 1, 1, CURRENT_DATE, 1, 2, '0043');"));
    Mensagens mensagens;
    QTemporaryDir pasta;
    struct Caso
    {
        const char *nome;
        QString porta;
        const char *caixa;      // the box's second-copy mark after the run
        const char *registros;  // IMPRIMIU/SEGUNDA_VIA of carcass 0042, then of carcass 0043
    };
    const Caso casos[] = {
        {"primeira impressão", pasta.filePath(QStringLiteral("porta.prn")), "1", "1/0,0/0"},
        {"porta que falha", QStringLiteral("/pasta/que/nao/existe/porta.prn"), "0", "1/1,0/0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TEtiqueta e = pedido(1);
        e.geraLoteEntrada = false;
        e.imprimeTesteira = true;
        e.seta2ViaImpressa = true;
        e.numeroCaixa = QStringLiteral("S1");
        e.idLoteEntrada = core::Variant(500);
        e.idMotivoSegundaVia = core::Variant(3);
        e.idLayoutImpressao = 20;
        e.portaImpressora = c.porta;
        e.setaImpressaoClassificacaoFinalRastreabilidade = true;
        e.cracha = QStringLiteral("0042");
        e.codigoEmpresa = core::Variant(1);
        e.dataAbate = core::Variant(DataHoraServidor().datePart());
        const size_t antes = terminadas.size();
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        ASSERT_TRUE(esperaTerminar(antes + 1));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT segunda_via FROM norva_pcp.lote_entrada WHERE id_lote_entrada = 500")),
                  QString::fromLatin1(c.caixa));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT string_agg(imprimiu || '/' || segunda_via, ',' ORDER BY cracha)"
                                            "  FROM norva_pec.registro_abate")),
                  QString::fromLatin1(c.registros));
    }
    // Every attempt left its record of the copy.
    EXPECT_EQ(noServidor(QStringLiteral("SELECT string_agg(id_lote_entrada || ':' || id_motivo_segunda_via || ':' || estacao, ',')"
                                        "  FROM norva_pcp.segunda_via")),
              QStringLiteral("500:3:ESTACAO01,500:3:ESTACAO01"));
    EXPECT_EQ(mensagens.textos, QStringList{QStringLiteral("Problemas ao abrir a porta /pasta/que/nao/existe/porta.prn da impressora !")});
}

// A layout that cannot be composed shows its identity and the error, undoes its box with "03-", and
// the send that follows finds no file and fails without a message of its own.
TEST_F(GeraEtiqueta, UmLayoutQueNaoComporDesfazACaixaComOErro)
{
    Mensagens mensagens;
    TEtiqueta e = pedido(1);
    e.imprimeTesteira = true;
    e.numeroCaixa = QStringLiteral("E1");
    e.idLayoutImpressao = 50;
    e.portaImpressora = QStringLiteral("/dev/null");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    ASSERT_EQ(mensagens.textos.size(), 1);
    EXPECT_TRUE(mensagens.textos[0].startsWith(
        QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r50 - CAMPO ERRADO!\r\r")))
        << mensagens.textos[0].toStdString();
    EXPECT_TRUE(mensagens.textos[0].contains(QStringLiteral("COLUNA_QUE_NAO_HA"))) << mensagens.textos[0].toStdString();
    EXPECT_EQ(caixas(), QStringList());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT left(motivo, 4) FROM norva_pcp.lote_entrada_excluido")), QStringLiteral("03-E"));
    EXPECT_FALSE(terminadas.back().retornoValidacaoTesteira);
}

// A layout whose query the server refuses: the message and the box's "03-" reason carry the
// server's own words, without its severity word.
TEST_F(GeraEtiqueta, UmLayoutRecusadoPeloServidorDesfazACaixaComAMensagemDoServidor)
{
    server.execSuper(QStringLiteral("UPDATE norva_ven.layout_exp SET sql = 'SELECT 1/0 CAIXA FROM DUAL' WHERE id_layout_exp = 50"));
    Mensagens mensagens;
    TEtiqueta e = pedido(1);
    e.imprimeTesteira = true;
    e.numeroCaixa = QStringLiteral("E1");
    e.idLayoutImpressao = 50;
    e.portaImpressora = QStringLiteral("/dev/null");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    const QString esperada =
        QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r50 - CAMPO ERRADO!\r\rdivision by zero");
    EXPECT_EQ(mensagens.textos.join(u'|').toStdString(), esperada.toStdString());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT motivo FROM norva_pcp.lote_entrada_excluido")).toStdString(),
              (QStringLiteral("03-") + esperada).toStdString());
}

// The system's temporary folder of one case, given back when the case ends.
class TemporariaDoCaso
{
public:
    TemporariaDoCaso() { qputenv("TMPDIR", QFile::encodeName(m_pasta.path())); }
    ~TemporariaDoCaso() { qputenv("TMPDIR", m_antes); }
    QString caminho(const QString &nome) const { return m_pasta.filePath(nome); }

private:
    QTemporaryDir m_pasta;
    QByteArray m_antes = qgetenv("TMPDIR");
};

QStringList conteudo(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray lido(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<nenhum>");
}

// An old-style label file is never opened through a link that another user planted, be it in the
// shared folder of older versions or at the label's name in the user's own: what the link points to is
// never made, the link stays as it was, and the label prints.
TEST_F(GeraEtiqueta, UmLinkPlantadoNaoRecebeAEtiquetaEElaSaiMesmoAssim)
{
    Mensagens mensagens;
    QTemporaryDir fora;
    const QString propria = QStringLiteral("NORVA-%1").arg(::geteuid());
    struct Caso
    {
        const char *nome;
        QString pasta;
        QStringList naPropria;  // what the user's own folder holds after the label
    };
    const Caso casos[] = {
        {"a pasta comum que outro preparou", QStringLiteral("NORVA"), {}},
        {"um link sem destino na pasta do usuário", propria, {QStringLiteral("etiqueta_L1")}},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TemporariaDoCaso temporaria;
        const QString pasta = temporaria.caminho(c.pasta);
        ASSERT_TRUE(QDir().mkpath(pasta));
        const QString alvo = fora.filePath(QStringLiteral("alvo%1").arg(++n));
        const QString link = pasta + QStringLiteral("/etiqueta_L1");
        ASSERT_TRUE(QFile::link(alvo, link));
        if (c.pasta != propria && ::geteuid() == 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(pasta).constData(), 0777), 0);
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(QFile::encodeName(pasta).constData(), 65534, 65534), 0);
        }
        const QString porta = temporaria.caminho(QStringLiteral("porta.prn"));
        TEtiqueta e = pedido(1);
        e.geraLoteEntrada = false;
        e.imprimeTesteira = true;
        e.numeroCaixa = QStringLiteral("L1");
        e.idLayoutImpressao = 20;
        e.portaImpressora = porta;
        const size_t antes = terminadas.size();
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        ASSERT_TRUE(esperaTerminar(antes + 1));
        EXPECT_EQ(lido(porta), QByteArray("CX:L1PICANHA\r\n"));
        EXPECT_TRUE(terminadas.back().retornoValidacaoTesteira);
        EXPECT_FALSE(QFileInfo::exists(alvo)) << lido(alvo).toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(conteudo(temporaria.caminho(propria)), c.naPropria);
    }
    EXPECT_EQ(mensagens.textos, QStringList());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The user's label folder made first by another user is refused with what to do, and left as it was;
// the label is not printed and its box is undone.
TEST_F(GeraEtiqueta, UmaPastaDeEtiquetasDeOutroUsuarioERecusada)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    Mensagens mensagens;
    TemporariaDoCaso temporaria;
    const QString pasta = temporaria.caminho(QStringLiteral("NORVA-%1").arg(::geteuid()));
    const QByteArray caminho = QFile::encodeName(pasta);
    ASSERT_EQ(::mkdir(caminho.constData(), 0700), 0);
    ASSERT_EQ(::chmod(caminho.constData(), 0777), 0);
    ASSERT_EQ(::chown(caminho.constData(), 65534, 65534), 0);
    const QString porta = temporaria.caminho(QStringLiteral("porta.prn"));
    TEtiqueta e = pedido(1);
    e.imprimeTesteira = true;
    e.numeroCaixa = QStringLiteral("R1");
    e.idLayoutImpressao = 20;
    e.portaImpressora = porta;
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    EXPECT_EQ(mensagens.textos,
              QStringList{QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r20 - CAIXA TEXTO!\r\r"
                                         "A pasta das etiquetas %1/ não pertence a este usuário. Remova-a ou peça ao "
                                         "administrador que a remova, e tente de novo.").arg(pasta)});
    EXPECT_FALSE(QFileInfo::exists(porta));
    EXPECT_FALSE(terminadas.back().retornoValidacaoTesteira);
    EXPECT_EQ(caixas(), QStringList());
    EXPECT_EQ(noServidor(QStringLiteral("SELECT left(motivo, 4) FROM norva_pcp.lote_entrada_excluido")), QStringLiteral("03-E"));
    struct stat info;
    ASSERT_EQ(::lstat(caminho.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0777u);
    EXPECT_EQ(conteudo(pasta), QStringList());
}

// A box of automatic production writes its production row with the reading of the pre-label, the
// pieces and the weight in grams.
TEST_F(GeraEtiqueta, AProducaoAutomaticaGuardaALeituraDaPreEtiqueta)
{
    Mensagens mensagens;
    TEtiqueta e = pedido(1);
    e.numeroCaixa = QStringLiteral("AU1");
    e.geraProducaoAutomatica = true;
    e.PreEtiquetaID = 77;
    e.PreEtiquetaQtdePecas = 3;
    e.PreEtiquetasLeitura = QStringLiteral("LEIT01");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    EXPECT_EQ(noServidor(QStringLiteral("SELECT p.id_pre_etiqueta || '|' || p.string_plc || '|' || p.mensagem_erro || '|' || l.numero_caixa"
                                        "  FROM norva_pcp.producao_automatica p JOIN norva_pcp.lote_entrada l USING (id_lote_entrada)")),
              QStringLiteral("77|LEIT01%03%12500g|Gerado Lote Entrada (Saída de Produção)|AU1"));
    EXPECT_EQ(mensagens.textos, QStringList());
}

// The thread reads the IN lists its screen wrote before the run, and only those: another session's
// rows under the same key stay out of its labels.
TEST_F(GeraEtiqueta, AExecucaoVeAsListasDaSuaTelaENaoAsDeOutraSessao)
{
    Mensagens mensagens;
    QTemporaryDir pasta;
    const QString porta = pasta.filePath(QStringLiteral("porta.prn"));
    LimpaClausulaIn(1);
    InsereClausulaIn(1, core::Variant(11));
    InsereClausulaIn(1, core::Variant(12));
    // Another workstation's session has rows under the same key.
    server.execSuper(QStringLiteral("INSERT INTO norva.clausula_in (chave, numero, id_sessao) VALUES (1, 99, 'outra-estacao')"));
    TEtiqueta e = pedido(1);
    e.geraLoteEntrada = false;
    e.imprimeTesteira = true;
    e.idLayoutImpressao = 30;
    e.portaImpressora = porta;
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    ASSERT_EQ(mensagens.textos, QStringList()) << mensagens.textos.join(u'\n').toStdString();
    QFile arquivo(porta);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), QByteArray("[11+12/2]\r\n"));
    EXPECT_EQ(mensagens.textos, QStringList());
}

// After the thread's connection is lost, between two labels or inside one, the thread makes it again
// and takes its screen's session again: every later label reads the screen's IN lists, and the label
// under way is printed once, not lost. When the session cannot be taken again (its tickets are gone
// and the screen's own session is not the one of the run any more), the run stops before printing
// anything without those lists, and says which labels were printed and which were not.
TEST_F(GeraEtiqueta, UmaConexaoPerdidaRetomaASessaoDaTelaOuParaEDizOQueFaltou)
{
    NORVA_REQUIRE_PRINT_SYSTEM();
    TGeraEtiquetaTesteira::PausaConfirmacaoMs = 0;
    const auto pausa = qScopeGuard([] { TGeraEtiquetaTesteira::PausaConfirmacaoMs = 800; });
    LimpaClausulaIn(1);
    InsereClausulaIn(1, core::Variant(11));
    InsereClausulaIn(1, core::Variant(12));
    const QString appUser = testsupport::ClusterSettings::get().appUser;
    const int pidTela = PQbackendPID(module->Database1.handle());
    // The label thread's backend: the application login's that is not the screen's.
    const auto pidThread = [&] {
        return noServidor(QStringLiteral("SELECT COALESCE(string_agg(pid::text, ','), '') FROM pg_stat_activity"
                                         " WHERE datname = current_database() AND usename = '%1' AND pid <> %2")
                              .arg(appUser)
                              .arg(pidTela));
    };
    const auto termina = [&](const QString &pid) {
        noServidor(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        for (int i = 0; i < 1000 && !noServidor(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE pid = %1").arg(pid)).isEmpty(); ++i)
            QThread::msleep(10);
    };
    const QByteArray etiqueta = "[11+12/2]";
    struct Caso
    {
        const char *nome;
        bool dentroDaEtiqueta;   // the kill: while label 3 waits for the server, or between labels 2 and 3
        bool semFichas;          // the thread's spare tickets are gone
        bool telaPerdida;        // and the screen's own session was lost too
        QByteArray impresso;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"entre duas etiquetas", false, false, false, etiqueta.repeated(5), {}},
        {"dentro de uma etiqueta", true, false, false, etiqueta.repeated(5), {}},
        {"sem fichas: a tela dá outra", false, true, false, etiqueta.repeated(5), {}},
        {"a sessão da tela não é mais a da execução", false, true, true, etiqueta.repeated(2),
         {QStringLiteral("Problemas ao gerar Etiqueta Testeira! \rA sessão da tela que pediu as etiquetas não pôde ser retomada"
                         " depois que a conexão caiu.\rEtiquetas impressas: 1 a 2 de 5. Não impressas: 3 a 5.")}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Mensagens mensagens;
        std::unique_ptr<PGconn, testsupport::PgConnCloser> trava;
        QString morto;
        bool matou = false;
        const auto conexao = QObject::connect(&status, &QStatusBar::messageChanged, &status, [&](const QString &texto) {
            if (texto != QLatin1String("Etiquetas Impressas: 2 de 5") || matou)
                return;
            matou = true;
            if (c.semFichas)
                server.execSuper(QStringLiteral("DELETE FROM norva_seguranca.ficha_sessao"));
            if (c.telaPerdida)
                termina(QString::number(pidTela));
            morto = pidThread();
            if (!c.dentroDaEtiqueta) {
                termina(morto);
                return;
            }
            // Label 3 waits for the layout, which the superuser holds; its backend is killed there.
            trava.reset(server.connectAsSuperuser());
            PQclear(PQexec(trava.get(), "BEGIN; LOCK TABLE norva_ven.layout_exp IN ACCESS EXCLUSIVE MODE"));
        });
        TEtiqueta e = pedido(5);
        e.geraLoteEntrada = false;
        e.imprimeTesteira = true;
        e.idLayoutImpressao = 30;
        e.portaImpressora = QStringLiteral("generic");
        const size_t antes = terminadas.size();
        const QByteArray impresso = testsupport::recebidoPelaImpressora([&] {
            TGeraEtiquetaTesteira::CriarEtq(e, false);
            if (c.dentroDaEtiqueta) {
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    return trava && !noServidor(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE pid = %1"
                                                               " AND wait_event_type = 'Lock'").arg(morto)).isEmpty();
                }, 30000));
                termina(morto);
                PQclear(PQexec(trava.get(), "COMMIT"));
            }
            ASSERT_TRUE(esperaTerminar(antes + 1));
        });
        QObject::disconnect(conexao);
        EXPECT_TRUE(matou);
        EXPECT_FALSE(morto.isEmpty());
        EXPECT_EQ(impresso, c.impresso);
        EXPECT_EQ(mensagens.textos, c.mensagens);
    }
}

} // namespace

// The shelf of a box: the product's two shelves and a loose one, some positions already holding
// boxes. A shelf counts as full when its position with the highest id holds a box; then the lowest
// free position of each shelf is a candidate, else the position after the highest one taken.
TEST_F(GeraEtiqueta, ACaixaVaiParaAPosicaoDaPrateleiraQueARegraEscolhe)
{
    server.execSuper(QStringLiteral(
        "INSERT INTO norva_pcp.prateleira (id_prateleira, codigo_empresa, numero_prateleira, corredor, sequencial_produto)"
        "    VALUES (2, 1, 2, 1, 1), (3, 1, 9, 2, NULL);"
        "INSERT INTO norva_pcp.item_prateleira (id_item_prateleira, id_prateleira, ordem)"
        "    VALUES (21, 2, 1), (22, 2, 2), (23, 2, 3), (31, 3, 1), (32, 3, 2);"
        "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, id_linha_producao)"
        "    SELECT 600 + i, 1, 'C' || (600 + i), 1, 1 FROM unnest(ARRAY[11, 12, 13, 21, 22, 23, 31, 32]) i;"));
    Mensagens mensagens;
    struct Caso
    {
        const char *nome;
        const char *tipo;
        const char *ocupadas;  // positions holding a box before the run
        const char *caixa;
        const char *posicao;   // where the box ends up, "-" for nowhere
        const char *motivo;    // the reason its lot was undone with, "" when kept
    };
    const Caso casos[] = {
        {"nenhuma cheia: a posição após a maior ocupada", "P", "11", "N1", "12", ""},
        {"a primeira cheia: a menor livre da outra", "P", "11,12,13,21", "N2", "22", ""},
        {"cheia pela última posição, com buracos", "P", "13", "N3", "11", ""},
        {"nenhuma posição livre", "P", "11,12,13,21,22,23", "N4", "-", ""},
        {"avulsas", "A", "", "N5", "31", ""},
        {"avulsas ocupadas não servem ao produto", "P", "31,32", "N6", "11", ""},
        {"outro tipo não guarda", "X", "", "N7", "-", ""},
        // The box number of a box already on a shelf: the position cannot take it twice.
        {"a caixa já está noutra posição", "P", "11", "C611", "11", "01-"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        server.execSuper(QStringLiteral("UPDATE norva_pcp.item_prateleira SET id_lote_entrada = NULL;"
                                        "UPDATE norva_pcp.item_prateleira SET id_lote_entrada = 600 + id_item_prateleira"
                                        " WHERE id_item_prateleira = ANY (string_to_array('%1', ',')::numeric[]);")
                             .arg(QString::fromLatin1(c.ocupadas)));
        TEtiqueta e = pedido(1);
        e.numeroCaixa = QString::fromLatin1(c.caixa);
        e.atualizaPrateleira = true;
        e.tipoPrateleira = QString::fromLatin1(c.tipo);
        const size_t antes = terminadas.size();
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        ASSERT_TRUE(esperaTerminar(antes + 1));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT COALESCE((SELECT string_agg(i.id_item_prateleira::text, ',')"
                                            "  FROM norva_pcp.item_prateleira i JOIN norva_pcp.lote_entrada l USING (id_lote_entrada)"
                                            " WHERE l.numero_caixa = '%1'), '-')")
                                 .arg(QString::fromLatin1(c.caixa))),
                  QString::fromLatin1(c.posicao));
        const QString motivo = noServidor(QStringLiteral("SELECT COALESCE(string_agg(motivo, ','), '') FROM norva_pcp.lote_entrada_excluido"
                                                         " WHERE numero_caixa = '%1' AND cancelamento_impressao = 1")
                                              .arg(QString::fromLatin1(c.caixa)));
        EXPECT_TRUE(motivo.startsWith(QString::fromLatin1(c.motivo)) && motivo.isEmpty() == (*c.motivo == '\0'))
            << motivo.toStdString();
    }
    // A shelf failure undoes the box without a message.
    EXPECT_EQ(mensagens.textos, QStringList());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A label that reprocesses an earlier lot cancels that lot and enters the cancellation in its stock
// account; when the label then fails to print, both are taken back.
TEST_F(GeraEtiqueta, OReprocessamentoCancelaOLoteAnteriorEUmaFalhaOReabre)
{
    server.execSuper(QStringLiteral(
        "INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, numero_caixa, sequencial_produto, id_linha_producao,"
        "    peso, tipo_movimento, especie_movimento, data_producao) VALUES (700, 1, 'R0', 1, 1, 20.5, 5, 'REP', CURRENT_DATE - 3);"));
    Mensagens mensagens;
    QTemporaryDir pasta;
    struct Caso
    {
        const char *nome;
        QString porta;
        const char *caixa;
        const char *anterior;  // REPROCESSAMENTO/CANCELADO of the earlier lot after the run
        const char *conta;     // its stock account: kind, weight and balance of each entry
        const char *nova;      // the new box's lot, "-" when undone
    };
    const Caso casos[] = {
        {"impressa", pasta.filePath(QStringLiteral("porta.prn")), "R1", "1/1", "S:20.500:-20.500", "700"},
        {"falha na impressão", QStringLiteral("/pasta/que/nao/existe/porta.prn"), "R2", "0/0", "", "-"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        server.execSuper(QStringLiteral("UPDATE norva_pcp.lote_entrada SET reprocessamento = 0, cancelado = 0 WHERE id_lote_entrada = 700;"
                                        "DELETE FROM norva_pcp.conta_corrente_lote;"));
        TEtiqueta e = pedido(1);
        e.imprimeTesteira = true;
        e.numeroCaixa = QString::fromLatin1(c.caixa);
        e.idLayoutImpressao = 20;
        e.portaImpressora = c.porta;
        e.reprocessamento = 1;
        e.idLoteAnteriorRep = core::Variant(700);
        const size_t antes = terminadas.size();
        TGeraEtiquetaTesteira::CriarEtq(e, false);
        ASSERT_TRUE(esperaTerminar(antes + 1));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT reprocessamento || '/' || cancelado FROM norva_pcp.lote_entrada WHERE id_lote_entrada = 700")),
                  QString::fromLatin1(c.anterior));
        EXPECT_EQ(noServidor(QStringLiteral("SELECT COALESCE(string_agg(entrada_saida || ':' || peso || ':' || saldo_peso || ':' || numero_caixa"
                                            "       || ':' || especie_movimento, ',' ORDER BY id_conta_corrente_lote), '')"
                                            "  FROM norva_pcp.conta_corrente_lote WHERE id_lote_entrada = 700")),
                  *c.conta ? QString::fromLatin1(c.conta) + QStringLiteral(":R0:REP") : QString());
        EXPECT_EQ(noServidor(QStringLiteral("SELECT COALESCE((SELECT id_lote_anterior::text FROM norva_pcp.lote_entrada"
                                            " WHERE numero_caixa = '%1'), '-')")
                                 .arg(QString::fromLatin1(c.caixa))),
                  QString::fromLatin1(c.nova));
    }
    EXPECT_EQ(mensagens.textos, QStringList{QStringLiteral("Problemas ao abrir a porta /pasta/que/nao/existe/porta.prn da impressora !")});
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A host lends the library its own connection and gives it no password: the thread's connection is
// made with the login of the lent one. A run whose connection cannot be made ready says so, and
// prints nothing.
TEST_F(GeraEtiqueta, AConexaoEmprestadaPeloHospedeiroTemOMesmoLogin)
{
    const auto &cluster = testsupport::ClusterSettings::get();
    PGconn *emprestada = PQconnectdb(server.conninfo(cluster.appUser, cluster.appPassword).toUtf8().constData());
    ASSERT_EQ(PQstatus(emprestada), CONNECTION_OK) << PQerrorMessage(emprestada);
    const auto devolve = qScopeGuard([emprestada] { PQfinish(emprestada); });
    db::Database &banco = module->Database1;
    banco.close();
    banco.params.removeIf([](const QString &p) { return p.startsWith(QLatin1String("PASSWORD=")); });
    banco.adoptHandle(emprestada);
    banco.afterConnect(banco);  // the role and settings the host gives its session

    Mensagens mensagens;
    TEtiqueta e = pedido(1);
    e.numeroCaixa = QStringLiteral("H1");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(1));
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("H1")});
    EXPECT_EQ(mensagens.textos, QStringList());

    // The thread's session cannot take its role.
    const auto aoConectar = banco.afterConnect;
    banco.afterConnect = [aoConectar](db::Database &d) {
        if (QThread::currentThread() != qApp->thread())
            throw core::Exception(QStringLiteral("papel recusado"));
        aoConectar(d);
    };
    e.numeroCaixa = QStringLiteral("H2");
    TGeraEtiquetaTesteira::CriarEtq(e, false);
    ASSERT_TRUE(esperaTerminar(2));
    banco.afterConnect = aoConectar;
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("H1")});
    EXPECT_EQ(mensagens.textos, QStringList{QStringLiteral("Problemas ao gerar Etiqueta Testeira! \rpapel recusado\r"
                                                         "Etiquetas impressas: nenhuma de 1. Não impressas: 1.")});
    banco.close();
}
