// Opening a result through Query against the same statement through bare libpq into the same values,
// and the cost of a cached translation. Needs the private cluster of scripts/test (NORVA_PG* variables):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/bench-pg; pg_load_template norva_template
//   build/bench/bench_db --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "session/NomesSistema.h"
#include "tests/support/TestDatabase.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>

namespace {

// Both result benchmarks compare their row count with this, so the filter of their statements has
// to keep the whole table.
constexpr int kRows = 2000;

// The database is made and filled on the first call, which comes from a session's constructor,
// outside the timed loop. A run filtered down to the translation benchmarks therefore never needs
// the cluster.
testsupport::TestDatabase &server()
{
    static auto *db = [] {
        auto *d = new testsupport::TestDatabase;
        QString columns, values;
        // Four kinds of column take turns, so each conversion is exercised: of the 30 columns, 8
        // are numeric, 8 integer, 7 text and 7 timestamp.
        for (int i = 0; i < 30; ++i) {
            // Padded to two digits, so the second column is c01, the integer that both statements
            // filter and sort on.
            const QString name = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
            const int kind = i % 4;
            columns += (i ? QStringLiteral(", ") : QString()) + name
                       + (kind == 0 ? QStringLiteral(" numeric(12,3)") : kind == 1 ? QStringLiteral(" integer")
                          : kind == 2 ? QStringLiteral(" varchar(40)") : QStringLiteral(" timestamp(0)"));
            // For g = 1 the row starts with 1.25, 2, 'Meia carcaça 1 banda 2' and 06:01:00. As c01
            // is g + 1, it runs from 2 to 2001 and the filter above 0 drops nothing.
            values += (i ? QStringLiteral(", ") : QString())
                      + (kind == 0 ? QStringLiteral("g * 1.25 + %1").arg(i)
                         : kind == 1 ? QStringLiteral("g + %1").arg(i)
                         : kind == 2 ? QStringLiteral("'Meia carcaça ' || g || ' banda %1'").arg(i)
                                     : QStringLiteral("timestamp '2026-12-15 06:00:00' + g * interval '1 minute'"));
        }
        // The two-argument `arg` fills both lists in one pass, so text put in for the first marker
        // is not searched for the second.
        d->execSuper(QStringLiteral("CREATE TABLE carcaca (%1); INSERT INTO carcaca SELECT %2 FROM generate_series(1, %3) g")
                         .arg(columns, values)
                         .arg(kRows));
        return d;
    }();
    return *db;
}

// Must stay the same statement as the one in `QueryOpen`, apart from the parameter's form, or the
// two timings stop being comparable.
const char *const kSelect = "SELECT * FROM carcaca WHERE c01 > $1 ORDER BY c01";

// `conn` owns the connection and `database` works on the same handle. The order of the members
// matters: the database is destroyed first, while the connection is still open.
struct Session
{
    Session()
        : conn(server().connectAsSuperuser())
    {
        database.adoptHandle(conn.get());
        // The fixed character positions read in `BareLibpq` depend on the ISO form, such as
        // 2026-12-15 06:01:00.
        PQclear(PQexec(conn.get(), "SET DateStyle = ISO, DMY"));
    }
    std::unique_ptr<PGconn, testsupport::PgConnCloser> conn;
    db::Database database{QStringLiteral("Data_Base")};
};

void QueryOpen(benchmark::State &state)
{
    // Declared before the query, so the query is destroyed while its connection still exists.
    Session session;
    db::Query q;
    q.setSql(QStringLiteral("SELECT * FROM carcaca WHERE c01 > :minimo ORDER BY c01"));
    q.paramByName(QStringLiteral("minimo")).setAsInteger(0);
    for (auto _ : state) {
        // Ensures that `open` starts from a closed query in every round. The last round is left
        // open, which lets the check below read its counts outside the timing.
        q.close();
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
    if (q.recordCount() != kRows || q.fieldCount() != 30)
        state.SkipWithError("wrong result");
}
// Wall-clock time, because the wait for the server does not count as processor time of this
// process.
BENCHMARK(QueryOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads exactly `count` characters and expects them all to be decimal digits: "2026" goes 2, 20,
// 202, 2026.
int digits(const char *p, int count)
{
    int v = 0;
    for (int i = 0; i < count; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// The same values a query holds, made straight from libpq: one variant per cell.
void BareLibpq(benchmark::State &state)
{
    Session session;
    // Day zero of the date values, so 1900-01-01 becomes 2.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    std::vector<std::vector<core::Variant>> rows;
    for (auto _ : state) {
        // The same lower bound as the query's parameter, sent as text; with no types given, the
        // server infers integer from the comparison with c01.
        const char *value = "0";
        PGresult *r = PQexecParams(session.conn.get(), kSelect, 1, nullptr, &value, nullptr, nullptr, 0);
        const int n = PQntuples(r), columns = PQnfields(r);
        // Types belong to the column, so they are looked up once per result instead of once per
        // cell.
        std::vector<Oid> types(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            types[size_t(c)] = PQftype(r, c);
        // Keeps the outer vector's capacity but destroys the rows, so each round allocates its
        // cells anew.
        rows.clear();
        rows.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            auto &row = rows.emplace_back();
            row.reserve(size_t(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(r, i, c)) {
                    row.push_back(core::Variant::null());
                    continue;
                }
                const char *text = PQgetvalue(r, i, c);
                const int length = PQgetlength(r, i, c);
                // The cases are the server's type numbers for the table's integer, numeric and
                // timestamp columns; the varchar columns take the default branch.
                switch (types[size_t(c)]) {
                case 23: {
                    int v = 0;
                    std::from_chars(text, text + length, v);
                    row.push_back(core::Variant(v));
                    break;
                }
                case 1700: {
                    double v = 0;
                    std::from_chars(text, text + length, v);
                    row.push_back(core::Variant(v));
                    break;
                }
                case 1114: {
                    // In 2026-12-15 06:01:00 the month starts at position 5, the day at 8, the
                    // hour at 11, the minute at 14 and the second at 17. That time is 21660
                    // seconds, about 0.2507 of a day, added to the whole days since day zero. The
                    // columns are timestamp(0), so no fraction follows the seconds.
                    const QDate date(digits(text, 4), digits(text + 5, 2), digits(text + 8, 2));
                    const double seconds = digits(text + 11, 2) * 3600.0 + digits(text + 14, 2) * 60.0 + digits(text + 17, 2);
                    row.push_back(core::Variant(core::TDateTime(double(date.toJulianDay() - epoch) + seconds / 86400.0)));
                    break;
                }
                default:
                    row.push_back(core::Variant(QString::fromUtf8(text, length)));
                }
            }
        }
        // The cell texts point into the result, so it can be freed only after every cell has been
        // turned into a variant.
        PQclear(r);
        benchmark::DoNotOptimize(rows.data());
    }
    if (rows.size() != size_t(kRows))
        state.SkipWithError("wrong result");
}
BENCHMARK(BareLibpq)->Unit(benchmark::kMillisecond)->UseRealTime();

// Gathers Oracle forms for the translator: NVL, DECODE, SYSDATE, a (+) outer join, named
// parameters and comments inside the text. It is only translated here, never sent to a server.
const QString kStatement = QStringLiteral(
    "SELECT /*PRG# 8010*/ H.ID_HISTORICO_ABERTURA_CAMARA,\n"
    "       NVL(H.LIBERADO, 0) LIBERADO,\n"
    "       DECODE(H.STATUS, 'A', 'Aberta', 'L', 'Liberada', 'Outra') DESCRICAO_STATUS,\n"
    "       C.DESCRICAO CAMARA, SYSDATE AGORA\n"
    "  FROM NORVA_PEC.HISTORICO_ABERTURA_CAMARA H, NORVA_PEC.CAMARA C\n"
    " WHERE H.ID_CAMARA = C.ID_CAMARA(+)\n"
    "   AND H.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
    "   AND H.DATA_ABATE = :DATA_ABATE\n"
    "/* Clausula WHERE */\n"
    "/* Clausula ORDER BY */\n"
    " ORDER BY C.DESCRICAO");

// A statement found in the cache, translated and numbered.
void TranslateCached(benchmark::State &state)
{
    // Fills the cache before timing starts, so the first measured round is a hit like the rest.
    db::statementText(kStatement);
    for (auto _ : state)
        benchmark::DoNotOptimize(db::statementText(kStatement));
}
BENCHMARK(TranslateCached);

void TranslateUncached(benchmark::State &state)
{
    // Calls the translator directly, past `statementText` and its cache, so each round pays for
    // the whole translation.
    for (auto _ : state)
        benchmark::DoNotOptimize(db::translateOracle(kStatement));
}
BENCHMARK(TranslateUncached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Queries and translations as the library makes them, with the system's names.
    RegistraNomesSistema();
    benchmark::Initialize(&argc, argv);
    // `Initialize` has removed the options it knows; anything left over ends the program before a
    // benchmark runs or the database is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
