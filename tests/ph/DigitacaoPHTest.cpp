#include "ph/U_DigitacaoPH.h"

#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"
#include "session/U_Datamodule_Library.h"
#include "tests/framework/WidgetTest.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::DialogScript;

namespace {

// One company that works with chamber release, slaughter line 1. Today's halves of line 1 hang in
// chambers A (carcass 1, and half A of carcass 2), B (half B of carcass 2, reached only through
// its band-B address) and C (carcass 3). Yesterday: carcass 4 in D and carcass 5 in E; carcass 6,
// slaughtered tomorrow, hangs in E too. Line 2 has a carcass of today in A. Carcass 2's band A went
// to a lot deboned for a sales order and shipped; carcass 3's band A to a cancelled one.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, 101, 'MEIA CARCACA');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf) VALUES (1, 1);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_liberacao_camara, tara_pesagem_carcaca) VALUES (1, 1, 2.5);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie) VALUES (1, 1, 'BOI', 1);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph,
    resultado_classificacao) VALUES (1, 1, 'MI', 'MERCADO INTERNO', 0, 'NR');
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao) VALUES
    (1, 101, 'CAMARA A', 1, 10, 0), (2, 102, 'CAMARA B', 1, 10, 0), (3, 103, 'CAMARA C', 1, 10, 0),
    (4, 104, 'CAMARA D', 1, 10, 0), (5, 105, 'CAMARA E', 1, 10, 0), (6, 106, 'CAMARA VAZIA', 1, 10, 0);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco) VALUES
    (11, 1, 1, 'A-1'), (21, 1, 2, 'B-1'), (31, 1, 3, 'C-1'), (41, 1, 4, 'D-1'), (51, 1, 5, 'E-1'), (61, 1, 6, 'V-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES
    (1, 1, 'ABATE', 'M'), (2, 1, 'OUTRO ABATE', 'M'), (4, 1, 'DESOSSA', 'D');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia) VALUES
    (1, 1, 1, CURRENT_DATE, 1), (2, 1, 1, CURRENT_DATE - 1, 1), (3, 1, 1, CURRENT_DATE + 1, 1), (4, 1, 2, CURRENT_DATE, 1);
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_especie, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado,
    id_endereco_almoxarifado_b) VALUES
    (1, 1, 1, CURRENT_DATE, 1, 1, 1, 'NR', 1, 11, NULL),
    (2, 1, 1, CURRENT_DATE, 1, 2, 1, 'NR', 1, 11, 21),
    (3, 1, 1, CURRENT_DATE, 1, 3, 1, 'NR', 1, 31, NULL),
    (4, 1, 1, CURRENT_DATE - 1, 2, 1, 1, 'NR', 1, 41, NULL),
    (5, 1, 1, CURRENT_DATE - 1, 2, 2, 1, 'NR', 1, 51, NULL),
    (6, 1, 1, CURRENT_DATE + 1, 3, 1, 1, 'NR', 1, 51, NULL),
    (7, 1, 2, CURRENT_DATE, 4, 1, 1, 'NR', 1, 11, NULL);
INSERT INTO norva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao, origem, data_producao)
    VALUES (20, 1, 4, 'D', CURRENT_DATE);
INSERT INTO norva_ven.ordem_venda (id_ordem_venda, codigo_empresa, numero) VALUES (1, 1, 88015);
INSERT INTO norva_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto, quantidade, id_ordem_venda) VALUES (20, 1, 10, 1);
INSERT INTO norva_pcp.ordem_producao (id_ordem_producao, codigo_empresa, id_tabela_pcp) VALUES (200, 1, 20);
INSERT INTO norva_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_registro_abate, banda, expedido, cancelado)
    VALUES (1, 1, 2, 1, 1, 0), (2, 1, 3, 1, 0, 1);
INSERT INTO norva_pcp.quarteio (id_registro_abate, banda, peca, id_lote_entrada) VALUES (2, 1, 1, 1), (3, 1, 1, 2);
INSERT INTO norva_pec.pesagem_desossa (codigo_empresa, id_lote_entrada, id_ordem_producao) VALUES (1, 1, 200), (1, 2, 200);
)SQL";

// The openings of line 1 on a day, as "chamber code:opening id" in chamber order.
QString aberturasSql(const QString &dia)
{
    return QStringLiteral("SELECT COALESCE(string_agg(c.codigo_camara || ':' || h.id_historico_abertura_camara, ','"
                          " ORDER BY c.codigo_camara), '-')"
                          "  FROM norva_pec.historico_abertura_camara h JOIN norva_mat.camara c USING (id_camara)"
                          " WHERE h.id_linha_producao = 1 AND h.data_abate = %1")
        .arg(dia);
}

class DigitacaoPHTest : public ::testing::Test
{
protected:
    DigitacaoPHTest()
    {
        server.useAsSystemServer();
        server.execSuper(QString::fromUtf8(kPlanta));
        module = std::make_unique<TDataModule_Library>();
        ui::TApplication::instance().OnException = [this](QObject *, const std::exception &e) {
            erros << QString::fromUtf8(e.what());
        };
    }
    ~DigitacaoPHTest() override
    {
        if (lista)
            lista->cxDateEdit1->blockSignals(true);
        lista.reset();
        frameworktest::processDeferredDeletes();
        ui::TApplication::instance().OnException = nullptr;
    }

    void mostraLista()
    {
        lista = std::make_unique<TF_DigitacaoPH>();
        ASSERT_TRUE(frameworktest::showActive(lista.get()));
    }

    QString noServidor(const QString &sql) const { return server.scalarSuper(sql); }

    int coluna(const char *campo) const { return lista->cxGrid1->gridModel()->columnOfField(QString::fromLatin1(campo)); }
    int linhas() const { return lista->cxGrid1->model()->rowCount(); }
    QString celula(int linha, const char *campo) const
    {
        return lista->cxGrid1->gridModel()->cellValue(linha, coluna(campo)).toString();
    }
    // The grid row of a chamber, by its description.
    int linhaDa(const QString &camara) const
    {
        for (int r = 0; r < linhas(); ++r)
            if (celula(r, "DESCRICAO_CAMARA") == camara)
                return r;
        ADD_FAILURE() << "no row for " << camara.toStdString();
        return -1;
    }
    // The ticks of a column in display order, e.g. "101".
    QString marcas(const char *campo) const
    {
        QString s;
        for (int r = 0; r < linhas(); ++r)
            s += celula(r, campo) == QLatin1String("1") ? u'1' : u'0';
        return s;
    }
    // A mouse click on the check box drawn in a cell, where the user clicks it.
    void clicaCaixa(int linha, const char *campo)
    {
        ui::DBGrid *grade = lista->cxGrid1;
        const QModelIndex indice = grade->model()->index(linha, coluna(campo));
        grade->scrollTo(indice);
        QStyleOptionViewItem opcao;
        opcao.initFrom(grade->viewport());
        opcao.rect = grade->visualRect(indice);
        opcao.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect caixa = grade->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, grade);
        ASSERT_TRUE(opcao.rect.contains(caixa.center()));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, caixa.center());
    }
    // The values under key 0 of the IN lists, seen from the screen's own session.
    static QString clausulaIn()
    {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO"));
        q.open();
        QStringList ids;
        for (q.first(); !q.eof(); q.next())
            ids << QString::number(q.fieldByName(QStringLiteral("NUMERO")).asInteger());
        return ids.isEmpty() ? QStringLiteral("-") : ids.join(u',');
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    std::unique_ptr<TF_DigitacaoPH> lista;
    QStringList erros;
};

// Showing the list generates one opening per chamber holding the line's halves of the day; a
// further refresh and a change of date back and forth create nothing twice.
TEST_F(DigitacaoPHTest, MostrarGeraUmaAberturaPorCamaraSemDuplicar)
{
    const QString hoje = aberturasSql(QStringLiteral("CURRENT_DATE"));
    const QString ontem = aberturasSql(QStringLiteral("CURRENT_DATE - 1"));
    ASSERT_EQ(noServidor(hoje), QStringLiteral("-"));
    mostraLista();
    const QString geradas = noServidor(hoje);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^101:\\d+,102:\\d+,103:\\d+$")).match(geradas).hasMatch()) << geradas.toStdString();
    ASSERT_EQ(linhas(), 3);
    EXPECT_EQ(celula(0, "DESCRICAO_CAMARA") + u',' + celula(1, "DESCRICAO_CAMARA") + u',' + celula(2, "DESCRICAO_CAMARA"),
              QStringLiteral("CAMARA A,CAMARA B,CAMARA C"));
    EXPECT_TRUE(lista->empresaLinha.toString() == QLatin1String("1"));
    EXPECT_FALSE(lista->cxGrid1->isColumnHidden(coluna("LIBERADA")));

    lista->B_Localiza->click();
    EXPECT_EQ(noServidor(hoje), geradas);
    EXPECT_EQ(linhas(), 3);

    lista->cxDateEdit1->setDate(lista->cxDateEdit1->date().addDays(-1));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^104:\\d+,105:\\d+$")).match(noServidor(ontem)).hasMatch())
        << noServidor(ontem).toStdString();
    ASSERT_EQ(linhas(), 2);
    EXPECT_EQ(celula(0, "DESCRICAO_CAMARA"), QStringLiteral("CAMARA D"));
    const QString deOntem = noServidor(ontem);
    lista->cxDateEdit1->setDate(lista->cxDateEdit1->date().addDays(1));
    EXPECT_EQ(noServidor(hoje), geradas);
    EXPECT_EQ(noServidor(ontem), deOntem);
    EXPECT_EQ(linhas(), 3);
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara WHERE id_linha_producao = 2")),
              QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The three tick buttons, from a mixed state set by clicking the boxes.
TEST_F(DigitacaoPHTest, BotoesDeMarcacaoParaImprimir)
{
    mostraLista();
    ASSERT_EQ(linhas(), 3);
    ASSERT_EQ(marcas("IMPRIMIR"), QStringLiteral("000"));
    clicaCaixa(0, "IMPRIMIR");
    clicaCaixa(2, "IMPRIMIR");
    ASSERT_EQ(marcas("IMPRIMIR"), QStringLiteral("101"));

    const struct
    {
        QPushButton *botao;
        const char *depois;
    } casos[] = {
        {lista->b_InverterSelecao, "010"},
        {lista->b_InverterSelecao, "101"},  // twice: every tick as it was
        {lista->b_SelecionarTodos, "111"},
        {lista->b_InverterSelecao, "000"},
        {lista->b_InverterSelecao, "111"},
        {lista->b_DesmarcarTodos, "000"},
        {lista->b_DesmarcarTodos, "000"},
        {lista->b_SelecionarTodos, "111"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.botao->text().toStdString() + " -> " + c.depois);
        QTest::mouseClick(c.botao, Qt::LeftButton);
        EXPECT_EQ(marcas("IMPRIMIR"), QString::fromLatin1(c.depois));
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Browse);
        EXPECT_FALSE(lista->MainTable.updatesPending());
    }
    // Nothing of it reaches the openings on the server.
    EXPECT_EQ(noServidor(QStringLiteral("SELECT count(*) FROM norva_pec.historico_abertura_camara"
                                        " WHERE liberada <> 0 OR data_liberacao IS NOT NULL OR maturacao <> 0")),
              QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Printing hands the ticked openings to the print dialog under key 0; with none ticked it is refused.
TEST_F(DigitacaoPHTest, ImprimirLevaAsAberturasMarcadasOuRecusaSemMarcas)
{
    mostraLista();
    ASSERT_EQ(linhas(), 3);
    struct Chamada
    {
        int preenchido;
        QString ids;
    };
    std::vector<Chamada> chamadas;
    const auto idsDe = [this](const QString &camaras) {
        return noServidor(QStringLiteral("SELECT COALESCE(string_agg(h.id_historico_abertura_camara::text, ','"
                                         " ORDER BY h.id_historico_abertura_camara), '-')"
                                         "  FROM norva_pec.historico_abertura_camara h JOIN norva_mat.camara c USING (id_camara)"
                                         " WHERE c.codigo_camara IN (%1)")
                              .arg(camaras));
    };
    const struct
    {
        bool filtro;            // "Imprimir Planilha Coleta", else "Imprimir Planilha Preenchida"
        const char *clicar;     // rows whose box is clicked first
        const char *camaras;    // the openings expected, or "" when refused
        int preenchido;
    } casos[] = {
        {false, "02", "101,103", 1},
        {true, "1", "101,102,103", 0},
        {false, "012", "", 0},
        {true, "", "", 0},
        {false, "1", "102", 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.clicar) + (c.filtro ? " coleta" : " preenchida"));
        for (const char *r = c.clicar; *r; ++r)
            clicaCaixa(*r - '0', "IMPRIMIR");
        DialogScript script;
        if (!*c.camaras)
            script.message(QStringLiteral("É necessário selecionar o(s) histórico(s) que deseja Imprimir."));
        else
            script.modal(QStringLiteral("F_DigitacaoPHPlanilhaPreenchida"), [&](QDialog *) {
                chamadas.push_back({lista->preenchido, clausulaIn()});
                return int(ui::mrCancel);
            });
        const size_t antes = chamadas.size();
        QTest::mouseClick(c.filtro ? lista->B_Filtro : lista->B_Print, Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
        if (*c.camaras) {
            ASSERT_EQ(chamadas.size(), antes + 1);
            EXPECT_EQ(chamadas.back().preenchido, c.preenchido);
            EXPECT_EQ(chamadas.back().ids, idsDe(QString::fromLatin1(c.camaras)));
        } else {
            EXPECT_EQ(chamadas.size(), antes);
            EXPECT_EQ(clausulaIn(), QStringLiteral("-"));
            EXPECT_TRUE(lista->cxGrid1->hasFocus());
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Ticking "Liberada" writes the release at once; unticking is refused while a carcass of today or
// later is addressed to the chamber (through either half's address), else clears date and user.
TEST_F(DigitacaoPHTest, LiberarCamaraEDesfazer)
{
    const auto &cluster = testsupport::ClusterSettings::get();
    QString usuario = cluster.appUser;
    usuario.remove(u'"');
    mostraLista();
    const struct
    {
        int dias;  // slaughter date, from today
        const char *camara;
        bool recusa;
    } casos[] = {
        {0, "CAMARA A", true},   // today's carcass on its address
        {0, "CAMARA B", true},   // today's half B on its band-B address
        {-1, "CAMARA E", true},  // tomorrow's carcass
        {-1, "CAMARA D", false}, // only yesterday's
    };
    const QDate hoje = lista->cxDateEdit1->date();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.camara);
        if (lista->cxDateEdit1->date() != hoje.addDays(c.dias))
            lista->cxDateEdit1->setDate(hoje.addDays(c.dias));
        const int linha = linhaDa(QString::fromLatin1(c.camara));
        ASSERT_GE(linha, 0);
        const QString id = celula(linha, "ID_HISTORICO_ABERTURA_CAMARA");
        const QString liberacao = QStringLiteral(
            "SELECT liberada || '|' || COALESCE((data_liberacao BETWEEN localtimestamp(0) - interval '5 seconds'"
            " AND localtimestamp(0) + interval '1 second')::text, '-') || '|' || COALESCE(usuario_liberacao, '-')"
            "  FROM norva_pec.historico_abertura_camara WHERE id_historico_abertura_camara = %1")
                                      .arg(id);
        ASSERT_EQ(noServidor(liberacao), QStringLiteral("0|-|-"));

        clicaCaixa(linha, "LIBERADA");
        const QString liberada = QStringLiteral("1|true|") + usuario;
        EXPECT_EQ(noServidor(liberacao), liberada);
        EXPECT_EQ(celula(linha, "LIBERADA"), QStringLiteral("1"));
        const QString quando = noServidor(QStringLiteral("SELECT data_liberacao::text FROM norva_pec.historico_abertura_camara"
                                                         " WHERE id_historico_abertura_camara = %1").arg(id));

        DialogScript script;
        if (c.recusa)
            script.message(QStringLiteral("Atenção não foi possivel desfazer a liberação da Câmara, pois já existe carcaças endereçadas com data posterior!"));
        clicaCaixa(linha, "LIBERADA");
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Browse);
        if (c.recusa) {
            EXPECT_EQ(noServidor(liberacao), liberada);
            EXPECT_EQ(noServidor(QStringLiteral("SELECT data_liberacao::text FROM norva_pec.historico_abertura_camara"
                                                " WHERE id_historico_abertura_camara = %1").arg(id)),
                      quando);
            EXPECT_EQ(celula(linha, "LIBERADA"), QStringLiteral("1"));
        } else {
            EXPECT_EQ(noServidor(liberacao), QStringLiteral("0|-|-"));
            EXPECT_EQ(celula(linha, "LIBERADA"), QStringLiteral("0"));
        }
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Changing the maturation flag of an opening is refused while one of its quarters went to a
// sales-order deboning that was shipped, or cancelled; otherwise it is written.
TEST_F(DigitacaoPHTest, MaturacaoRecusadaComQuartosExpedidosOuDesossados)
{
    mostraLista();
    ASSERT_EQ(linhas(), 3);
    server.execSuper(QStringLiteral("SELECT pkg_historico_abertura_camara.gera_hist_abertura_camara_item(id_historico_abertura_camara)"
                                    "  FROM norva_pec.historico_abertura_camara"));
    const struct
    {
        const char *camara;
        const char *aviso;  // empty: written
    } casos[] = {
        {"CAMARA A", "Não é possível alterar o indicativo de Maturação da Câmara, pois já existem carcaças expedidas!"},
        {"CAMARA C", "Não é possível alterar o indicativo de Maturação da Câmara, pois já existem carcaças desossadas!"},
        {"CAMARA B", ""},  // half B of the shipped carcass: its quarter is band A
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.camara);
        const int linha = linhaDa(QString::fromLatin1(c.camara));
        ASSERT_GE(linha, 0);
        const QString id = celula(linha, "ID_HISTORICO_ABERTURA_CAMARA");
        const QString maturacao = QStringLiteral("SELECT maturacao::text FROM norva_pec.historico_abertura_camara"
                                                 " WHERE id_historico_abertura_camara = %1").arg(id);
        ASSERT_EQ(noServidor(maturacao), QStringLiteral("0"));
        DialogScript script;
        if (*c.aviso)
            script.message(QString::fromUtf8(c.aviso));
        db::Query &aberturas = lista->MainTable;
        ASSERT_TRUE(aberturas.locate(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), core::Variant(id.toDouble())));
        aberturas.edit();
        aberturas.fieldByName(QStringLiteral("MATURACAO")).setAsInteger(1);
        bool abortado = false;
        try {
            aberturas.post();
        } catch (const core::EAbort &) {
            abortado = true;
        }
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(abortado, *c.aviso != 0);
        EXPECT_EQ(noServidor(maturacao), *c.aviso ? QStringLiteral("0") : QStringLiteral("1"));
        if (abortado)
            aberturas.cancel();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The generation routine counted on the server: each call of it leaves a row in a table of its own.
void contaGeracoes(testsupport::TestDatabase &server)
{
    server.execSuper(QStringLiteral(
        "CREATE TABLE public.geracoes (n serial, id_linha numeric, data_abate timestamp);"
        "GRANT INSERT ON public.geracoes TO PUBLIC; GRANT USAGE ON SEQUENCE public.geracoes_n_seq TO PUBLIC;"
        "ALTER FUNCTION pkg_historico_abertura_camara.gera_historico_abertura_camara(numeric, timestamp)"
        "  RENAME TO gera_historico_abertura_camara_contada;"
        "CREATE FUNCTION pkg_historico_abertura_camara.gera_historico_abertura_camara(p_linha numeric, p_data timestamp)"
        " RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
        "   INSERT INTO public.geracoes (id_linha, data_abate) VALUES (p_linha, p_data);"
        "   PERFORM pkg_historico_abertura_camara.gera_historico_abertura_camara_contada(p_linha, p_data);"
        " END $$;"));
}

// The line chosen in the combo stays chosen: the grid shows its openings, a refresh keeps it, and
// the detail reads its company.
TEST_F(DigitacaoPHTest, LinhaEscolhidaFicaNoFiltroENaGrade)
{
    contaGeracoes(server);
    mostraLista();
    ui::DBLookupComboBox *combo = lista->DBLookupComboBox1;
    ASSERT_EQ(combo->count(), 2);
    ASSERT_EQ(combo->currentText(), QStringLiteral("ABATE"));
    combo->setFocus();  // leaving the date edit refreshes the first line once more
    const QString antes = noServidor(QStringLiteral("SELECT max(n) FROM public.geracoes"));
    QTest::keyClick(combo, Qt::Key_Down);  // the keyboard's way of choosing "OUTRO ABATE"
    const QString linhaDois =
        QStringLiteral("SELECT string_agg(DISTINCT id_linha::text, ',') FROM public.geracoes WHERE n > %1").arg(antes);
    for (const char *passo : {"escolhida", "atualizada"}) {
        SCOPED_TRACE(passo);
        EXPECT_EQ(combo->currentText(), QStringLiteral("OUTRO ABATE"));
        EXPECT_EQ(combo->keyValue().toString(), QStringLiteral("2"));
        EXPECT_EQ(lista->Q_LinhaProducao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), 2);
        ASSERT_EQ(linhas(), 1);
        EXPECT_EQ(celula(0, "DESCRICAO_CAMARA"), QStringLiteral("CAMARA A"));
        EXPECT_EQ(lista->MainTable.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger(), 2);
        EXPECT_EQ(noServidor(linhaDois), QStringLiteral("2"));
        lista->B_Localiza->click();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Typing in the date edit: a change refreshes once and leaving refreshes again, changed or not, so
// a chamber that received halves meanwhile appears (the "Imprimir" ticks go with the rows); entering
// refreshes nothing. Tab leaves the date edit for the line combo, and the focus never drops to
// nothing.
TEST_F(DigitacaoPHTest, DataNoTecladoAtualizaNaMudancaENaSaida)
{
    contaGeracoes(server);
    mostraLista();
    const auto geracoes = [this] { return noServidor(QStringLiteral("SELECT count(*) FROM public.geracoes")).toInt(); };
    ASSERT_EQ(geracoes(), 1);
    ASSERT_EQ(linhas(), 3);
    // The first click on the grid leaves the date edit, which had the focus: one refresh.
    clicaCaixa(0, "IMPRIMIR");
    clicaCaixa(2, "IMPRIMIR");
    ASSERT_EQ(geracoes(), 2);
    ui::DateEdit *data = lista->cxDateEdit1;
    const QDate hoje = data->date();
    // A half of today hung in the empty chamber by another station.
    const char *const chegaMeia =
        "INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate,"
        " id_lote_abate, sequencia_abate, id_especie, resultado_classificacao, id_destino_abate, id_endereco_almoxarifado)"
        " VALUES (8, 1, 1, CURRENT_DATE, 1, 4, 1, 'NR', 1, 61)";
    const struct
    {
        const char *passo;
        const char *antes;        // what the server gets before the key
        QWidget *alvo;            // where the key goes (the focused control)
        int tecla;
        Qt::KeyboardModifiers mod;
        int geracoes;             // calls of the routine after the key
        const char *foco;         // the focused control after the key
        const char *marcas;       // the ticks after the key, one per row (not checked when null)
    } casos[] = {
        {"volta do grid ao combo", nullptr, lista->cxGrid1, Qt::Key_Tab, Qt::ShiftModifier, 2, "DBLookupComboBox1", "101"},
        {"entra na data", nullptr, lista->DBLookupComboBox1, Qt::Key_Tab, Qt::ShiftModifier, 2, "cxDateEdit1", "101"},
        {"sai sem mudar", chegaMeia, data, Qt::Key_Tab, Qt::NoModifier, 3, "DBLookupComboBox1", "0000"},
        {"volta à data", nullptr, lista->DBLookupComboBox1, Qt::Key_Tab, Qt::ShiftModifier, 3, "cxDateEdit1", "0000"},
        {"a data recua", nullptr, data, Qt::Key_Down, Qt::NoModifier, 4, "cxDateEdit1", nullptr},
        {"a data volta", nullptr, data, Qt::Key_Up, Qt::NoModifier, 5, "cxDateEdit1", "0000"},
        {"sai depois de mudar", nullptr, data, Qt::Key_Tab, Qt::NoModifier, 6, "DBLookupComboBox1", "0000"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.passo);
        if (c.antes)
            server.execSuper(QString::fromLatin1(c.antes));
        ASSERT_TRUE(c.alvo->hasFocus()) << QApplication::focusWidget();
        QTest::keyClick(c.alvo, Qt::Key(c.tecla), c.mod);
        EXPECT_EQ(geracoes(), c.geracoes);
        QWidget *foco = QApplication::focusWidget();
        EXPECT_EQ(foco ? foco->objectName() : QStringLiteral("(nenhum)"), QString::fromLatin1(c.foco));
        if (c.marcas) {
            EXPECT_EQ(marcas("IMPRIMIR").toStdString(), c.marcas);
        }
    }
    EXPECT_EQ(celula(linhaDa(QStringLiteral("CAMARA VAZIA")), "DESCRICAO_CAMARA"), QStringLiteral("CAMARA VAZIA"));
    EXPECT_EQ(data->date(), hoje);
    EXPECT_EQ(noServidor(QStringLiteral("SELECT (data_abate = CURRENT_DATE)::text FROM public.geracoes ORDER BY n DESC LIMIT 1")),
              QStringLiteral("true"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Space ticks the box of the current cell as a click does: "Imprimir" in the list only, "Liberada"
// written at once and its undoing refused while a carcass of today is addressed to the chamber. On
// another column Space changes nothing and the cursor stays on its row.
TEST_F(DigitacaoPHTest, EspacoMarcaACaixaDaCelulaAtual)
{
    mostraLista();
    ASSERT_EQ(linhas(), 3);
    ASSERT_EQ(celula(2, "DESCRICAO_CAMARA"), QStringLiteral("CAMARA C"));
    ui::DBGrid *grade = lista->cxGrid1;
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(0, coluna("IMPRIMIR")));
    const QString liberacaoC = QStringLiteral("SELECT liberada::text FROM norva_pec.historico_abertura_camara"
                                              " WHERE id_historico_abertura_camara = %1")
                                   .arg(celula(2, "ID_HISTORICO_ABERTURA_CAMARA"));
    const QString recusa = QStringLiteral("Atenção não foi possivel desfazer a liberação da Câmara, pois já existe carcaças endereçadas com data posterior!");
    const struct
    {
        const char *passo;
        std::vector<Qt::Key> teclas;  // Space last
        const char *imprimir;
        const char *liberada;
        int linha;             // the current row afterwards
        bool recusada;         // the undoing of the release is refused
    } casos[] = {
        {"marca a primeira", {Qt::Key_Space}, "100", "000", 0, false},
        {"marca a terceira", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space}, "101", "000", 2, false},
        {"desmarca", {Qt::Key_Space}, "100", "000", 2, false},
        {"célula sem caixa", {Qt::Key_Left, Qt::Key_Space}, "100", "000", 2, false},
        {"libera", {Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, "100", "001", 2, false},
        {"desfazer recusado", {Qt::Key_Space}, "100", "001", 2, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.passo);
        DialogScript script;
        if (c.recusada)
            script.message(recusa);
        for (Qt::Key tecla : c.teclas)
            QTest::keyClick(grade, tecla);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(marcas("IMPRIMIR").toStdString(), c.imprimir);
        EXPECT_EQ(marcas("LIBERADA").toStdString(), c.liberada);
        EXPECT_EQ(grade->currentIndex().row(), c.linha);
        EXPECT_EQ(lista->MainTable.recNo() - 1, c.linha);
        EXPECT_EQ(lista->MainTable.state(), db::DataSetState::Browse);
        EXPECT_FALSE(lista->MainTable.updatesPending());
    }
    EXPECT_EQ(noServidor(liberacaoC), QStringLiteral("1"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Alt+S is shared by "Pesqui&sa" and "&Sair": each press moves the focus to the next of them and
// clicks neither; Space clicks the one focused. A mnemonic of one button alone (Alt+C) clicks it.
TEST_F(DigitacaoPHTest, AltSAlternaEntrePesquisaESair)
{
    mostraLista();
    lista->cxGrid1->setFocus();
    QSignalSpy pesquisa(lista->B_Pesquisa_Principal, &QAbstractButton::clicked);
    QSignalSpy sair(lista->B_Sair, &QAbstractButton::clicked);
    const QString semMarcas = QStringLiteral("É necessário selecionar o(s) histórico(s) que deseja Imprimir.");
    const struct
    {
        const char *passo;
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        const char *foco;      // after the key
        int pesquisas, saidas; // clicks so far
        const char *mensagem;  // shown by the key, or none
    } casos[] = {
        {"Alt+S", Qt::Key_S, Qt::AltModifier, "B_Pesquisa_Principal", 0, 0, nullptr},
        {"Alt+S de novo", Qt::Key_S, Qt::AltModifier, "B_Sair", 0, 0, nullptr},
        {"e de novo", Qt::Key_S, Qt::AltModifier, "B_Pesquisa_Principal", 0, 0, nullptr},
        {"Alt+C, só um botão", Qt::Key_C, Qt::AltModifier, "cxGrid1", 0, 0, "sem marcas"},
        {"Alt+S da grade", Qt::Key_S, Qt::AltModifier, "B_Pesquisa_Principal", 0, 0, nullptr},
        {"Espaço na pesquisa", Qt::Key_Space, Qt::NoModifier, "B_Pesquisa_Principal", 1, 0, nullptr},
        {"Alt+S para sair", Qt::Key_S, Qt::AltModifier, "B_Sair", 1, 0, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.passo);
        DialogScript script;
        if (c.mensagem)
            script.message(semMarcas);
        QTest::keyClick(QApplication::focusWidget(), c.tecla, c.mod);
        // A mnemonic's click is shown pressed for a moment, then made.
        if (c.mensagem) {
            EXPECT_TRUE(QTest::qWaitFor([&script] { return script.pending() == 0; }));
        }
        EXPECT_EQ(script.pending(), 0);
        QWidget *foco = QApplication::focusWidget();
        EXPECT_EQ(foco ? foco->objectName().toStdString() : "(nenhum)", c.foco);
        EXPECT_EQ(pesquisa.count(), c.pesquisas);
        EXPECT_EQ(sair.count(), c.saidas);
        EXPECT_FALSE(lista->B_Pesquisa_Principal->isDown());
        EXPECT_FALSE(lista->B_Sair->isDown());
        EXPECT_TRUE(lista->isVisible());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(sair.count(), 1);
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Tab walks every control of the list in the order shown, Shift+Tab the other way, and Enter moves
// on like Tab; the tool bar's buttons are clicked, never focused.
TEST_F(DigitacaoPHTest, TabPercorreATelaNaOrdemVisual)
{
    mostraLista();
    const QStringList ordem = {QStringLiteral("cxDateEdit1"), QStringLiteral("DBLookupComboBox1"), QStringLiteral("cxGrid1"),
                               QStringLiteral("b_SelecionarTodos"), QStringLiteral("b_DesmarcarTodos"),
                               QStringLiteral("b_InverterSelecao")};
    const struct
    {
        const char *como;
        int tecla;
        Qt::KeyboardModifiers mod;
        int passo;
    } casos[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, 1},
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier, -1},
        {"Enter", Qt::Key_Return, Qt::NoModifier, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.como);
        lista->cxDateEdit1->setFocus();
        QStringList visitados, esperados;
        for (int i = 0; i <= ordem.size(); ++i) {
            QWidget *foco = QApplication::focusWidget();
            ASSERT_TRUE(foco) << visitados.join(u' ').toStdString();
            visitados << foco->objectName();
            esperados << ordem[int((i * c.passo + ordem.size()) % ordem.size())];
            // Enter on the grid moves between its cells: the walk with Enter goes around it.
            if (c.tecla == Qt::Key_Return && foco == lista->cxGrid1)
                QTest::keyClick(foco, Qt::Key_Tab);
            else
                QTest::keyClick(foco, Qt::Key(c.tecla), c.mod);
        }
        EXPECT_EQ(visitados.join(u' ').toStdString(), esperados.join(u' ').toStdString());
    }
}

// Captions, hints and titles fit and say what the buttons do; the calendar and Qt's own texts speak
// the workstation's language.
TEST_F(DigitacaoPHTest, TextosInteirosENaLinguaDaEstacao)
{
    mostraLista();
    for (TToolButton *b : lista->findChildren<TToolButton *>()) {
        if (!b->isVisible())
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        QString texto = b->text();
        texto.remove(u'&');
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(texto) + 6);
        EXPECT_EQ(b->height(), 26);
        EXPECT_GE(b->width(), 70);
    }
    EXPECT_EQ(lista->B_Altera->toolTip(), QStringLiteral("Abre a planilha da abertura selecionada para digitar o pH"));
    EXPECT_EQ(lista->B_Filtro->toolTip(), QStringLiteral("Imprime a planilha de coleta das aberturas marcadas"));
    EXPECT_EQ(lista->B_Print->toolTip(), QStringLiteral("Imprime a planilha preenchida das aberturas marcadas"));
    EXPECT_LE(lista->width(), 1280);
    EXPECT_LE(lista->height(), 1024);
    ui::DBGrid *grade = lista->cxGrid1;
    for (int c : grade->visibleColumns()) {
        SCOPED_TRACE(grade->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(grade->columnWidth(c), grade->horizontalHeader()->sectionSizeHint(c));
        for (int r = 0; r < linhas(); ++r)
            EXPECT_GT(grade->columnWidth(c), grade->fontMetrics().horizontalAdvance(grade->gridModel()->cellText(r, c)));
    }
    EXPECT_LE(grade->horizontalHeader()->length(), grade->viewport()->width());

    const struct
    {
        int idioma;
        const char *mes;       // December in the calendar
        const char *cancelar;  // Qt's own "Cancel"
        const char *aviso;     // the caption of a warning
    } casos[] = {
        {1, "dezembro", "Cancelar", "Aviso"},
        {2, "diciembre", "Cancelar", "Advertencia"},
        {3, "December", "Cancel", "Warning"},
        {1, "dezembro", "Cancelar", "Aviso"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.idioma);
        ui::LanguageDispatcher::instance().setLanguage(c.idioma);
        TF_DigitacaoPH outra;
        EXPECT_EQ(outra.cxDateEdit1->calendarWidget()->locale().standaloneMonthName(12), QString::fromUtf8(c.mes));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancelar));
        DialogScript script;
        script.message(QStringLiteral("?"), ui::mrOk, QString::fromUtf8(c.aviso));
        ui::MessageDlg(QStringLiteral("?"), ui::MsgDlgType::Warning, ui::mbOK);
        EXPECT_EQ(script.pending(), 0);
    }
}

} // namespace
