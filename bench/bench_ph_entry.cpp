// The pH entry on a chamber of 2,000 half carcasses: opening the detail (item generation, load and
// show), a barcode to its row, and a pH reading to the row saved, classified and the items
// reloaded, beside the same statements through bare libpq. Needs the private cluster of
// scripts/test (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   QT_QPA_PLATFORM=offscreen build/bench/bench_ph_entry --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench/Bancada.h"
#include "bench/Principal.h"
#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"

#include "platform/db/Database.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/serial/DataPacket.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Sound.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QTest>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// kPlanta writes the same size in plain figures (1,000 series rows, 20 lots), so the two must
// change together. Its lot formula (g - 1) / 50 + 1 puts carcasses 1 to 50 in lot 1, 51 in lot 2
// and 1000 in lot 20.
constexpr int kCarcacas = 1000;  // two halves each, all in chamber A

// One company and slaughter line; today's 1,000 carcasses in 20 lots of 50, both halves on the
// rail of chamber A, for the European list (pH 5.40 to 5.99). The station types its readings.
const char *const kPlanta = R"SQL(
INSERT INTO norva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO norva_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (1, 101, 'MEIA CARCACA');
INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf) VALUES (1, 2);
INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_desclassificacao_banda, digita_ph_coletor, tara_pesagem_carcaca)
    VALUES (1, 1, 0, 2.5);
INSERT INTO norva_pec.grupo_especie (id_grupo_especie, descricao) VALUES (1, 'BOVINOS');
INSERT INTO norva_pec.especie_gado (id_especie_gado, codigo_empresa, descricao, id_grupo_especie) VALUES (1, 1, 'BOI', 1);
INSERT INTO norva_pec.tara_grupo_especie (codigo_empresa, id_grupo_especie, tara) VALUES (1, 1, 2.35);
INSERT INTO norva_pec.destino_abate (id_destino_abate, codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo,
    limite_ph, resultado_classificacao, id_destino_desclassificacao) VALUES
    (1, 1, 'MI', 'MERCADO INTERNO', 0, NULL, NULL, 'NR', NULL),
    (2, 1, 'UE', 'UNIAO EUROPEIA', 1, 5.40, 5.99, 'EX', 1);
INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao) VALUES (1, 10, 'CAMARAS');
INSERT INTO norva_mat.camara (id_camara, codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, maturacao)
    VALUES (1, 101, 'CAMARA A', 1, 10, 0);
INSERT INTO norva_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_empresa, id_camara, endereco)
    VALUES (11, 1, 1, 'A-1');
INSERT INTO norva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES (1, 1, 'ABATE', 'M');
INSERT INTO norva_pec.lote_abate (id_lote_abate, codigo_empresa, id_linha_producao, data_abate, sequencia)
    SELECT g, 1, 1, CURRENT_DATE, g FROM generate_series(1, 20) g;
INSERT INTO norva_pec.dia (id_dia, codigo_empresa, id_lote_abate, numero_dia)
    SELECT g, 1, (g - 1) / 50 + 1, (512000000 + g)::text FROM generate_series(1, 1000) g;
INSERT INTO norva_pec.carcaca_pesagem (id_carcaca_pesagem, codigo_empresa, data_abate, peso1, peso2)
    SELECT g, 1, CURRENT_DATE, 120 + g % 30, 121 + g % 30 FROM generate_series(1, 1000) g;
INSERT INTO norva_pec.registro_abate (id_registro_abate, codigo_empresa, id_linha_producao, data_abate, id_lote_abate,
    sequencia_abate, id_dia, id_especie, id_carcaca_pesagem, cracha, resultado_classificacao, id_destino_abate,
    id_endereco_almoxarifado)
    SELECT g, 1, 1, CURRENT_DATE, (g - 1) / 50 + 1, g, g, 1, g, lpad(g::text, 4, '0'), 'EX', 2, 11
      FROM generate_series(1, 1000) g;
INSERT INTO norva_pcp.parametro_balanca (codigo_empresa, estacao, porta_leitor, tipo_leitor, utiliza_leitor_ph,
    tipo_leitor_ph, posicao_inicio_medicao_ph, tamanho_medicao_ph, numero_decimais_medicao_ph, terminal_sem_porta_serial)
    VALUES (1, 'ESTACAOPH01', '', 'D', 0, 'S', 4, 4, 2, 1);
ANALYZE;
)SQL";

using bancada::Comando;

// The list form, its opening and the detail that the benchmarks share. The detail is made on first
// use and then kept, so the current row, the ticks and the saved pH values carry over from one
// benchmark to the next.
struct Bancada : bancada::Ambiente
{
    // The base class takes the filling of the database as a function; the list is made in the
    // body, once the base is built.
    Bancada()
        : Ambiente([](testsupport::TestDatabase &s) {
              // The station name is the one kPlanta gives its parametro_balanca row; change both
              // or neither.
              qputenv("ClientName", "ESTACAOPH01");
              s.execSuper(QString::fromUtf8(kPlanta));
          })
    {
        // A second connection, apart from the screen's own, for the generating and deleting that
        // the benchmarks do behind the form's back.
        super.reset(server.connectAsSuperuser());
        lista = bancada::listaMostrada();
        // Read once from the list's current row; the item generation, the delete and the bare
        // statements all work on this opening.
        abertura = lista->MainTable.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asInteger();
    }
    // The detail goes first, because closing it still cancels the edit on the list's MainTable.
    ~Bancada()
    {
        fechaDetalhe();
        lista.reset();
    }
    // For statements whose rows nobody needs: the result is released at once.
    void execSuper(const char *sql)
    {
        PQclear(PQexec(super.get(), sql));
    }
    // The detail kept open for the reading benchmarks, as the list opens it (row in edit, shown).
    TF_DigitacaoPHDetalhe &detalhe()
    {
        // Reused while it is open, so a benchmark must first bring its own half to the current
        // row.
        if (!m_detalhe) {
            // Generated here as well, so that a reading benchmark picked alone by a filter does
            // not depend on AbrirDetalhe having run. This must come before the detail is made,
            // which loads the items.
            execSuper(qPrintable(QStringLiteral("SELECT pkg_historico_abertura_camara.gera_hist_abertura_camara_item(%1)")
                                     .arg(abertura)));
            m_detalhe = bancada::detalheAberto(*lista, dialogos);
        }
        return *m_detalhe;
    }
    // Does nothing when no detail is open, so it can be called by AbrirDetalhe and again by the
    // destructor.
    void fechaDetalhe()
    {
        if (m_detalhe) {
            m_detalhe.reset();
            // The global would otherwise keep pointing at the form just destroyed.
            F_DigitacaoPHDetalhe = nullptr;
            // The list's row was put in edit for the detail; the cancel ends that edit without
            // saving, and the next opening starts from a row at rest.
            lista->MainTable.cancel();
        }
    }

    std::unique_ptr<PGconn, testsupport::PgConnCloser> super;
    std::unique_ptr<TF_DigitacaoPH> lista;
    int abertura = 0;

private:
    // Null until detalhe() is first called and again after fechaDetalhe(). Declared after lista,
    // so it would also be destroyed before it.
    std::unique_ptr<TF_DigitacaoPHDetalhe> m_detalhe;
};

// The benchmarks dereference it without a test, so it must be set before the first of them runs.
std::unique_ptr<Bancada> g_bancada;

// Reads the detail's current item row, so the answer depends on where the last barcode left the
// cursor.
QString campo(TF_DigitacaoPHDetalhe &d, const char *nome)
{
    return d.Q_Historico_Abertura_Camara_Item.fieldByName(QString::fromLatin1(nome)).asString();
}

// The carcass number is padded with zeros to 13 digits, then come the band letter and a fixed 1:
// codigo(500, 'B') gives R0000000000500B1 and the line end. Letter A stands for band 1 and B for
// band 2, as the checks below expect.
QByteArray codigo(int registro, char banda)
{
    return QStringLiteral("R%1%2%3\r\n").arg(registro, 13, 10, QLatin1Char('0')).arg(QLatin1Char(banda)).arg(1).toLatin1();
}

// "Preencher Planilha": the opening's items generated (none exist before each round), the detail
// made, loaded and shown, then closed.
void AbrirDetalhe(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    // A detail left open by another benchmark would still hold the list's row in edit; each round
    // here opens its own.
    b.fechaDetalhe();
    const QByteArray apaga = QStringLiteral("DELETE FROM norva_pec.historico_abertura_camara_item"
                                            " WHERE id_historico_abertura_camara = %1").arg(b.abertura).toLatin1();
    int itens = 0;
    // Stands in for the modal loop: the form is shown, its items are counted and it is cancelled
    // at once, so B_AlteraClick returns with no user. The cast relies on the detail being the
    // dialog that arrives here.
    b.dialogos.modal = [&itens](QDialog *d) {
        d->show();
        itens = static_cast<TF_DigitacaoPHDetalhe *>(d)->Q_Historico_Abertura_Camara_Item.recordCount();
        return int(ui::mrCancel);
    };
    for (auto _ : state) {
        state.PauseTiming();
        b.execSuper(apaga.constData());
        // Back to zero, so that a last round in which the dialog never came up fails the check
        // instead of passing on an older count.
        itens = 0;
        state.ResumeTiming();
        b.lista->B_AlteraClick();
    }
    // The hook holds a reference to the local itens and must not outlive this function.
    b.dialogos.modal = nullptr;
    if (itens != 2 * kCarcacas || b.dialogos.mensagens)
        state.SkipWithError("the detail did not show the chamber's halves");
}
BENCHMARK(AbrirDetalhe)->Unit(benchmark::kMillisecond)->UseRealTime();

// A barcode read: the half's row made current (halves spread over the whole chamber).
void CodigoDeBarras(benchmark::State &state)
{
    TF_DigitacaoPHDetalhe &d = g_bancada->detalhe();
    int i = 0, registro = 0;
    char banda = 'A';
    for (auto _ : state) {
        // 397 shares no factor with 1000, so all the carcasses come up before one repeats: 1, 398,
        // 795, 192 and so on.
        registro = 1 + (i * 397) % kCarcacas;
        banda = (i & 1) ? 'B' : 'A';
        ++i;
        d.DataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
        d.DataPacketLeitor->feed(codigo(registro, banda));
    }
    // registro and banda still hold the last code fed, so it is the last round that is checked.
    if (campo(d, "ID_REGISTRO_ABATE") != QString::number(registro)
        || campo(d, "BANDA") != QString::number(banda == 'A' ? 1 : 2) || g_bancada->dialogos.mensagens)
        state.SkipWithError("the barcode did not reach its row");
}
BENCHMARK(CodigoDeBarras)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A pH reading on the current half: checked, saved, classified by the server and the items reloaded.
// Readings alternate between a sound and a disqualifying value, so every one is a change.
void LeituraPH(benchmark::State &state)
{
    TF_DigitacaoPHDetalhe &d = g_bancada->detalhe();
    d.DataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
    // A pH reading goes to the current row, so the half is chosen first, outside the timing.
    d.DataPacketLeitor->feed(codigo(500, 'B'));
    int i = 0;
    // Against the European limits of 5.40 to 5.99 in kPlanta, 5.62 stays EX and 6.31 becomes NE.
    const char *leituras[] = {"pH 5.62 23.1C\r\n", "pH 6.31 23.1C\r\n"};
    d.DataPacketLeitorPH->setStopString(QByteArrayLiteral("\r\n"));
    for (auto _ : state)
        d.DataPacketLeitorPH->feed(QByteArray(leituras[i++ & 1]));
    // i has already moved past the last reading: after three rounds it is 3, the last index was 2,
    // and the low value is expected.
    const bool ultimoAlto = ((i - 1) & 1) == 1;
    // The pH is compared as text with two decimals, which avoids an exact comparison of floating
    // point values. The item count shows that the reload brought back the whole chamber.
    if (campo(d, "ID_REGISTRO_ABATE") != QLatin1String("500") || campo(d, "BANDA") != QLatin1String("2")
        || QString::number(d.Q_Historico_Abertura_Camara_Item.fieldByName(QStringLiteral("VALOR_PH")).asFloat(), 'f', 2)
               != (ultimoAlto ? QLatin1String("6.31") : QLatin1String("5.62"))
        || campo(d, "RESULTADO_CLASSIFICACAO") != (ultimoAlto ? QLatin1String("NE") : QLatin1String("EX"))
        || d.Q_Historico_Abertura_Camara_Item.recordCount() != 2 * kCarcacas || g_bancada->dialogos.mensagens)
    {
        std::fprintf(stderr, "row %s/%s pH %s status %s, %d items, %d messages\n", qPrintable(campo(d, "ID_REGISTRO_ABATE")),
                     qPrintable(campo(d, "BANDA")), qPrintable(campo(d, "VALOR_PH")),
                     qPrintable(campo(d, "RESULTADO_CLASSIFICACAO")), d.Q_Historico_Abertura_Camara_Item.recordCount(),
                     g_bancada->dialogos.mensagens);
        state.SkipWithError("the reading was not saved and classified");
    }
}
BENCHMARK(LeituraPH)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Selecionar Todos" on the chamber's 2,000 halves, none ticked before (clearing them is not timed),
// with the inspector's row current before and after.
void SelecionarTodos(benchmark::State &state)
{
    TF_DigitacaoPHDetalhe &d = g_bancada->detalhe();
    d.DataPacketLeitor->setStopString(QByteArrayLiteral("\r\n"));
    // Half 300/A marks the place: after the ticking, the query and the grid must both still stand
    // on it.
    d.DataPacketLeitor->feed(codigo(300, 'A'));
    db::Query &itens = d.Q_Historico_Abertura_Camara_Item;
    for (auto _ : state) {
        state.PauseTiming();
        d.btnDesmarcarTodosClick();
        state.ResumeTiming();
        d.btnMarcarTodosClick();
    }
    // The rows are read by index, leaving the cursor where the button left it for the check that
    // follows. The sum is a count because a ticked row adds 1.
    int marcados = 0;
    for (int linha = 0; linha < itens.recordCount(); ++linha)
        marcados += itens.valueAt(linha, itens.fieldByName(QStringLiteral("SELECIONADO")).index()).toInt();
    // recNo counts from 1 and the grid's rows from 0, hence the minus one.
    if (marcados != 2 * kCarcacas || campo(d, "ID_REGISTRO_ABATE") != QLatin1String("300") || campo(d, "BANDA") != QLatin1String("1")
        || d.cxGrid1DBTableView1->currentIndex().row() != itens.recNo() - 1 || g_bancada->dialogos.mensagens) {
        std::fprintf(stderr, "%d ticked; row %s/%s, grid row %d of query row %d\n", marcados, qPrintable(campo(d, "ID_REGISTRO_ABATE")),
                     qPrintable(campo(d, "BANDA")), d.cxGrid1DBTableView1->currentIndex().row(), itens.recNo() - 1);
        state.SkipWithError("not every half was ticked, or the cursor moved");
    }
    // Leaves no ticks behind for the benchmarks that use the same detail afterwards.
    d.btnDesmarcarTodosClick();
}
BENCHMARK(SelecionarTodos)->Unit(benchmark::kMillisecond)->UseRealTime();

// Leaves the result to the caller, who still reads its rows or its update count and must then
// clear it.
bool confere(PGresult *r, ExecStatusType esperado)
{
    if (PQresultStatus(r) == esperado)
        return true;
    std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    return false;
}

// The same reading through bare libpq on the application login: the shipped check, the item update
// (classified by the server) and the items read again into one variant per cell.
void LeituraPHLibpqPuro(benchmark::State &state)
{
    Bancada &b = *g_bancada;
    TF_DigitacaoPHDetalhe &d = b.detalhe();
    // The screen's own connection (application login, its role and session settings).
    struct
    {
        // Only borrowed: the connection belongs to the Database object and must not be closed
        // here.
        PGconn *c;
        PGconn *get() const { return c; }
    } conn{db::Database::byName(QStringLiteral("Data_Base")).handle()};
    // The texts come from the forms' own queries, so a change to the screen's SQL reaches this
    // baseline too.
    const Comando valida(b.lista->Q_ValidaRegistroExpedidos.sqlText());
    const Comando grava(d.Upd_Historico_Abertura_Camara_Item.modifySql.join(u'\n'));
    const Comando itens(d.Q_Historico_Abertura_Camara_Item.sqlText());
    // Looked up once, before the timing. Carcass 700, band 1, is not the half that LeituraPH
    // writes, which is 500, band 2.
    const QByteArray item = b.server.scalarSuper(QStringLiteral(
        "SELECT id_hist_abertura_camara_item FROM norva_pec.historico_abertura_camara_item"
        " WHERE id_registro_abate = 700 AND banda = 1")).toLatin1();
    const QByteArray abertura = QByteArray::number(b.abertura);
    std::vector<std::vector<core::Variant>> linhas;
    int i = 0;
    bool ok = true;
    for (auto _ : state) {
        const QByteArray ph = (i++ & 1) ? QByteArrayLiteral("6.31") : QByteArrayLiteral("5.62");
        PGresult *r = valida.exec(conn.get(), [&](const QString &n) {
            return n.compare(QLatin1String("ID_HIST_ABERTURA_CAMARA_ITEM"), Qt::CaseInsensitive) == 0 ? item : abertura;
        });
        // A row whose first column starts with 1 fails the run; an empty result passes. A failed
        // statement has no rows, so the loop is skipped and the status check below reports it.
        for (int k = 0; k < PQntuples(r); ++k)
            ok = ok && PQgetvalue(r, k, 0)[0] != '1';
        // Once ok is false, confere is no longer called, so only the first error is printed while
        // the rounds run on.
        ok = ok && confere(r, PGRES_TUPLES_OK);
        PQclear(r);
        r = grava.exec(conn.get(), [&](const QString &n) {
            if (n.compare(QLatin1String("VALOR_PH"), Qt::CaseInsensitive) == 0)
                return ph;
            // The half's id is given under the OLD_ name alone; a parameter of any other name gets
            // the empty value below.
            if (n.compare(QLatin1String("OLD_ID_HIST_ABERTURA_CAMARA_ITEM"), Qt::CaseInsensitive) == 0)
                return item;
            return QByteArray();
        });
        ok = ok && confere(r, PGRES_COMMAND_OK);
        // An UPDATE that matches no row still ends in PGRES_COMMAND_OK, so the count of written
        // rows has to be checked as well.
        if (ok && QByteArray(PQcmdTuples(r)) != "1") {
            std::fprintf(stderr, "update wrote %s rows\n", PQcmdTuples(r));
            ok = false;
        }
        PQclear(r);
        r = itens.exec(conn.get(), [&](const QString &) { return abertura; });
        ok = ok && confere(r, PGRES_TUPLES_OK);
        // The cells are copied into variants before PQclear, which frees the memory that libpq's
        // values point into.
        bancada::lerLinhas(r, linhas);
        PQclear(r);
        benchmark::DoNotOptimize(linhas.data());
    }
    // linhas holds the rows of the last round, one for each of the 2,000 halves.
    if (!ok || linhas.size() != size_t(2 * kCarcacas)) {
        std::fprintf(stderr, "item %s: %d rows read back for opening %s; %s on the server\n", item.constData(),
                     int(linhas.size()), abertura.constData(),
                     qPrintable(b.server.scalarSuper(QStringLiteral("SELECT string_agg(DISTINCT id_historico_abertura_camara::text, ',')"
                                                                    " FROM norva_pec.historico_abertura_camara_item"))));
        state.SkipWithError("the bare statements failed");
    }
}
BENCHMARK(LeituraPHLibpqPuro)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bancada::principal(argc, argv, g_bancada);
}
