// A plant's load on one chamber: N stations, each a session of its own of the library's data layer
// (its connection, login, role and session settings, as a screen's label thread makes one), doing
// what the pH entry detail does, in its order, on one chamber of 2,000 halves: the items opened, a
// barcode read, a pH saved and the items reloaded, a weighing confirmed through the quartering
// procedure, now and then a reversal and a disqualification. Halves are taken at random, so two
// stations sometimes take the same half at once. At the end the server is checked against what every
// station was told had succeeded; the program exits non-zero on any loss, double or leak.
//
//   plant_load [--estacoes N] [--segundos S] [--pausa MS] [--semente K] [--chaos]
//
// Needs a private cluster of its own (NORVA_PG* variables; --chaos stops and starts it):
//   source scripts/lib/pg.sh; pg_cluster_start /tmp/carga-pg; pg_load_template norva_template
//   build/bench/plant_load --estacoes 10 --segundos 600
#include "bench/BancadaPesagem.h"

#include "ph/InstrucoesPH.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

#include <QApplication>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

enum Acao { Abertura, Leitura, GravaPH, Pesagem, Estorno, Desclassificacao, kAcoes };
const char *const kNomesAcoes[kAcoes] = {"abrir itens", "ler código", "gravar pH", "confirmar pesagem", "estornar",
                                          "desclassificar"};
const char *const kMotivos[] = {"HEM", "CONT", "ABS"};
constexpr int kChaveSessao = 77;  // the key of the stations' IN list rows
constexpr int kLinhasSessao = 3;

struct Opcoes
{
    int estacoes = 10;
    int segundos = 600;
    int pausaMs = 0;
    unsigned semente = 1;
    bool caos = false;
};

// A pH a station was told it saved (or whose save it cannot know the fate of).
struct PHGravado
{
    std::optional<double> antes;
    double depois = 0;
    bool certo = true;  // false: the connection went with the commit's answer
};

struct Meia
{
    int registro;
    int banda;
    bool operator<(const Meia &o) const { return registro != o.registro ? registro < o.registro : banda < o.banda; }
};

// What one station was told: the outcomes of its actions and their times.
struct Diario
{
    std::vector<double> tempos[kAcoes];
    long feitas[kAcoes] = {};
    long recusadas[kAcoes] = {};  // the described outcome of a race: refused by the server, the other station's shown
    long jaPesadas = 0;           // "Carcaça já Pesada!" on the station's own rows, nothing sent
    long falhas[kAcoes] = {};     // anything else that failed
    long incertas[kAcoes] = {};   // the connection went with the answer
    std::map<Meia, std::vector<PHGravado>> ph;
    long vazamentos = 0;     // rows of another session seen as this one's
    long recuperacoes = 0;   // sessions made again after a loss
    long depoisDaPerda = 0;  // actions done since the last loss of the connection
    QStringList erros;       // the first few unexpected failures
};

double ms(Relogio::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

bool conexaoPerdida(const std::exception &e)
{
    const auto *banco = dynamic_cast<const db::EDatabaseError *>(&e);
    return banco && banco->connectionLost();
}

// One station: its own session on the server, the chamber's items as the detail holds them.
class Estacao
{
public:
    Estacao(int numero, const Opcoes &opcoes, db::Database &tela, int abertura, Relogio::time_point fim)
        : m_numero(numero), m_opcoes(opcoes), m_abertura(abertura), m_fim(fim), m_sorte(opcoes.semente * 7919u + unsigned(numero))
    {
        m_params = tela.params;
        m_conexao = tela.connectionString();
        m_aoConectar = tela.afterConnect;
    }

    void operator()()
    {
        db::Database banco;
        const db::ThreadAlias comoBanco(QStringLiteral("Data_Base"), banco);
        banco.params = m_params;
        banco.setConnectionString(m_conexao);
        banco.afterConnect = m_aoConectar;
        m_banco = &banco;
        preparaQueries();
        bool conectado = false;
        while (Relogio::now() < m_fim) {
            try {
                if (!conectado) {
                    conecta();
                    conectado = true;
                }
                umaAcao();
            } catch (const std::exception &e) {
                if (conexaoPerdida(e)) {
                    if (conectado)
                        ++diario.recuperacoes;
                    conectado = false;
                    diario.depoisDaPerda = 0;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                } else {
                    anota(QString::fromUtf8(e.what()));
                }
            }
            if (m_opcoes.pausaMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2 * m_opcoes.pausaMs)(m_sorte)));
        }
        try {
            if (conectado)
                confereSessao();
        } catch (const std::exception &e) {
            if (!conexaoPerdida(e))
                anota(QString::fromUtf8(e.what()));
        }
        m_itens.reset();
        m_queries.clear();
        banco.close();
    }

    Diario diario;

private:
    db::Query &query(const QStringList &sql)
    {
        auto &q = m_queries.emplace_back(std::make_unique<db::Query>());
        q->setSql(sql);
        return *q;
    }

    void preparaQueries()
    {
        m_itens = std::make_unique<db::Query>();
        m_itens->setSql(InstrucoesPH::Itens());
        m_itens->cachedUpdates = true;
        m_atualiza.modifySql = InstrucoesPH::GravaItem();
        m_itens->updateObject = &m_atualiza;
        m_versao = &query(InstrucoesPH::VersaoItens());
        m_alterados = &query(InstrucoesPH::ItensAlterados());
        m_tara = &query(InstrucoesPH::TaraGrupoEspecie());
        m_ordem = &query(InstrucoesPH::OPTendalAtiva());
        m_phServidor = &query(InstrucoesPH::PHDoServidor());
        m_gravaPesagem = &query(InstrucoesPH::GravaPesagem());
        m_estorno = &query(InstrucoesPH::EstornaPesagem());
        m_anomalias = &query(InstrucoesPH::HistoricoAnomalia());
        m_insereAnomalia = &query(InstrucoesPH::InsereAnomalia());
        m_sessao = &query({QStringLiteral("SELECT COUNT(*) LINHAS, MIN(NUMERO) MENOR, MAX(NUMERO) MAIOR FROM NORVA.CLAUSULA_IN"),
                           QStringLiteral(" WHERE CHAVE = :CHAVE")});
        m_escreveSessao = &query({QStringLiteral("INSERT INTO NORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)")});
    }

    // The login and its session settings, the station's rows of the session, the chamber's items.
    void conecta()
    {
        if (!m_banco->connected())
            m_banco->open();
        for (int i = 0; i < kLinhasSessao; ++i) {
            m_escreveSessao->paramByName(QStringLiteral("CHAVE")).setAsInteger(kChaveSessao);
            m_escreveSessao->paramByName(QStringLiteral("NUMERO")).setAsInteger(m_numero);
            m_escreveSessao->execSql();
        }
        const auto inicio = Relogio::now();
        m_itens->close();
        m_itens->paramByName(QStringLiteral("id_historico_abertura_camara")).setAsInteger(m_abertura);
        m_itens->open();
        m_versaoItens = core::Variant();
        atualizaItens();
        registra(Abertura, inicio);
    }

    // The session's IN list rows are this station's, all of them.
    void confereSessao()
    {
        m_sessao->close();
        m_sessao->paramByName(QStringLiteral("CHAVE")).setAsInteger(kChaveSessao);
        m_sessao->open();
        const int linhas = m_sessao->fieldByName(QStringLiteral("LINHAS")).asInteger();
        if (linhas != kLinhasSessao || m_sessao->fieldByName(QStringLiteral("MENOR")).asInteger() != m_numero
            || m_sessao->fieldByName(QStringLiteral("MAIOR")).asInteger() != m_numero)
            ++diario.vazamentos;
    }

    // As the detail reloads after a reading: the items written since the last load, or all of them.
    void atualizaItens()
    {
        m_versao->close();
        m_versao->paramByName(QStringLiteral("id_historico_abertura_camara")).setAsInteger(m_abertura);
        m_versao->open();
        const core::Variant versao = m_versao->fieldByName(QStringLiteral("VERSAO_ITENS")).value();
        bool feito = false;
        if (!m_versaoItens.isNullOrEmpty() && !m_itens->updatesPending()
            && m_itens->recordCount() == m_versao->fieldByName(QStringLiteral("ITENS")).asInteger()) {
            m_alterados->close();
            m_alterados->paramByName(QStringLiteral("id_historico_abertura_camara")).setAsInteger(m_abertura);
            m_alterados->paramByName(QStringLiteral("versao_itens")).setValue(m_versaoItens);
            m_alterados->open();
            feito = m_itens->refreshRows(*m_alterados, QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM"),
                                         {QStringLiteral("LOTE_SEQ_BANDA"), QStringLiteral("STATUS")});
        }
        if (!feito) {
            m_itens->close();
            m_itens->open();
        }
        m_versaoItens = versao;
    }

    // An action told done, and its time once everything it does is over.
    void feita(Acao acao)
    {
        ++diario.feitas[acao];
        ++diario.depoisDaPerda;
    }
    void tempo(Acao acao, Relogio::time_point inicio) { diario.tempos[acao].push_back(ms(Relogio::now() - inicio)); }
    void registra(Acao acao, Relogio::time_point inicio)
    {
        feita(acao);
        tempo(acao, inicio);
    }

    void anota(const QString &erro)
    {
        if (diario.erros.size() < 5)
            diario.erros << erro;
    }

    void umaAcao()
    {
        const int registro = std::uniform_int_distribution<int>(1, bancadapesagem::kCarcacas)(m_sorte);
        const int banda = std::uniform_int_distribution<int>(1, 2)(m_sorte);
        const int sorteio = std::uniform_int_distribution<int>(1, 100)(m_sorte);
        if (++m_acoes % 50 == 0)
            confereSessao();

        // The barcode: the species' tare, the half found on the detail's rows.
        auto inicio = Relogio::now();
        m_tara->close();
        m_tara->paramByName(QStringLiteral("p_id_registro_abate")).setAsInteger(registro);
        m_tara->open();
        if (!m_itens->locate(QStringLiteral("ID_REGISTRO_ABATE;BANDA"), {core::Variant(registro), core::Variant(banda)})) {
            anota(QStringLiteral("meia %1/%2 não está nos itens").arg(registro).arg(banda));
            return;
        }
        registra(Leitura, inicio);
        const bool pesada = !m_itens->fieldByName(QStringLiteral("PESO_LIQUIDO")).isNull();

        inicio = Relogio::now();
        if (sorteio <= 50)
            gravaPH(registro, banda, inicio);
        else if (sorteio <= 85 && pesada)
            ++diario.jaPesadas;
        else if (sorteio <= 85)
            confirmaPesagem(registro, banda, inicio);
        else if (sorteio <= 93 && pesada)
            estorna(registro, banda, inicio);
        else if (sorteio <= 93)
            confirmaPesagem(registro, banda, inicio);
        else
            desclassifica(registro, banda, inicio);
    }

    // The outcome of an action that wrote: true when the station was told it succeeded; false when the
    // server refused it as a race's loser (the other station's result is shown after the reload) or
    // it failed otherwise. A lost connection is raised again, the outcome unknown.
    template <class F>
    bool escreve(Acao acao, Relogio::time_point inicio, F &&escrita, const std::function<bool(const db::EDatabaseError &)> &recusa)
    {
        m_escritaFeita = false;
        try {
            escrita();
        } catch (const db::EDatabaseError &e) {
            m_itens->cancel();
            m_itens->cancelUpdates();
            if (conexaoPerdida(e)) {
                ++diario.incertas[acao];
                throw;
            }
            if (recusa(e)) {
                ++diario.recusadas[acao];
            } else {
                ++diario.falhas[acao];
                anota(QString::fromLatin1(kNomesAcoes[acao]) + QStringLiteral(": ") + e.message());
            }
            atualizaItens();
            return false;
        }
        // Told: the commit went through. The reload that follows may still find the connection gone.
        m_escritaFeita = true;
        feita(acao);
        atualizaItens();
        tempo(acao, inicio);
        return true;
    }

    void gravaPH(int registro, int banda, Relogio::time_point inicio)
    {
        db::Field &ph = m_itens->fieldByName(QStringLiteral("VALOR_PH"));
        PHGravado gravado;
        if (!ph.isNull())
            gravado.antes = ph.asFloat();
        gravado.depois = std::uniform_int_distribution<int>(540, 660)(m_sorte) / 100.0;
        m_itens->edit();
        ph.setAsFloat(gravado.depois);
        m_itens->post();
        try {
            if (escreve(GravaPH, inicio, [&] { m_banco->applyUpdates({m_itens.get()}); },
                        [](const db::EDatabaseError &e) { return dynamic_cast<const db::ERecordChanged *>(&e) != nullptr; }))
                diario.ph[{registro, banda}].push_back(gravado);
        } catch (const db::EDatabaseError &) {
            gravado.certo = m_escritaFeita;
            diario.ph[{registro, banda}].push_back(gravado);
            throw;
        }
    }

    void confirmaPesagem(int registro, int banda, Relogio::time_point inicio)
    {
        const double liquido = 110 + std::uniform_int_distribution<int>(0, 4000)(m_sorte) / 100.0;
        const double tara = 2.5;
        m_ordem->close();
        m_ordem->paramByName(QStringLiteral("id_linha_producao")).setAsInteger(3);
        m_ordem->open();
        const core::Variant ordem = m_ordem->fieldByName(QStringLiteral("ID_TABELA_PCP")).value();
        escreve(
            Pesagem, inicio,
            [&] {
                db::Transaction transacao(*m_banco);
                m_phServidor->close();
                m_phServidor->paramByName(QStringLiteral("id_registro_abate")).setAsInteger(registro);
                m_phServidor->paramByName(QStringLiteral("banda")).setAsInteger(banda);
                m_phServidor->open();
                m_itens->edit();
                m_itens->fieldByName(QStringLiteral("PESO_LIQUIDO")).setAsFloat(liquido);
                m_itens->fieldByName(QStringLiteral("PESO_BRUTO")).setAsFloat(liquido + tara);
                m_itens->fieldByName(QStringLiteral("TARA")).setAsFloat(tara);
                m_itens->fieldByName(QStringLiteral("ID_TABELA_PCP_TENDAL")).setValue(ordem);
                m_itens->fieldByName(QStringLiteral("USUARIO_PESAGEM")).setAsString(QStringLiteral("NORVA"));
                m_itens->fieldByName(QStringLiteral("TIPO_PESAGEM")).setAsString(QStringLiteral("B"));
                m_itens->fieldByName(QStringLiteral("NOME_TERMINAL")).setAsString(QStringLiteral("ESTACAO%1").arg(m_numero, 2, 10, QLatin1Char('0')));
                m_itens->post();
                m_banco->applyUpdates({m_itens.get()});
                db::Query &q = *m_gravaPesagem;
                q.paramByName(QStringLiteral("id_hist_abertura_camara_item"))
                    .setValue(m_itens->fieldByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).value());
                q.paramByName(QStringLiteral("peso_bruto")).setAsFloat(liquido + tara);
                q.paramByName(QStringLiteral("peso_liquido")).setAsFloat(liquido);
                q.paramByName(QStringLiteral("tara")).setAsFloat(tara);
                q.paramByName(QStringLiteral("id_registro_abate")).setAsInteger(registro);
                q.paramByName(QStringLiteral("banda")).setAsInteger(banda);
                q.execSql();
                transacao.commit();
            },
            [](const db::EDatabaseError &e) { return e.message().contains(QStringLiteral("Carcaça já Pesada")); });
    }

    void estorna(int registro, int banda, Relogio::time_point inicio)
    {
        escreve(
            Estorno, inicio,
            [&] {
                m_estorno->paramByName(QStringLiteral("id_registro_abate")).setAsInteger(registro);
                m_estorno->paramByName(QStringLiteral("banda")).setAsInteger(banda);
                m_estorno->execSql();
            },
            // Reversed by another station meanwhile: nothing left to reverse.
            [](const db::EDatabaseError &e) { return e.message().contains(QStringLiteral("Não existe pesagem a estornar")); });
    }

    void desclassifica(int registro, int banda, Relogio::time_point inicio)
    {
        const QString textoBanda = banda == 1 ? QStringLiteral("A") : QStringLiteral("B");
        const QString motivo = QString::fromLatin1(kMotivos[std::uniform_int_distribution<int>(0, 2)(m_sorte)]);
        m_anomalias->close();
        m_anomalias->paramByName(QStringLiteral("id_registro_abate")).setAsInteger(registro);
        m_anomalias->paramByName(QStringLiteral("banda")).setAsString(textoBanda);
        m_anomalias->open();
        if (m_anomalias->locate(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), core::Variant(motivo)))
            return;  // not offered again
        escreve(
            Desclassificacao, inicio,
            [&] {
                db::Query &q = *m_insereAnomalia;
                q.paramByName(QStringLiteral("ID_HISTORICO_ANOMALIA")).setAsFloat(ProximoSequencial(QStringLiteral("NORVA_PEC.SQ_HISTORICO_ANOMALIA")));
                q.paramByName(QStringLiteral("ID_REGISTRO_ABATE")).setAsInteger(registro);
                q.paramByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setAsString(motivo);
                q.paramByName(QStringLiteral("RESULTADO_CLASSIFICACAO")).setAsString(QStringLiteral("NE"));
                q.paramByName(QStringLiteral("PONTO_CONTROLE")).setAsString(QStringLiteral("PH"));
                q.paramByName(QStringLiteral("BANDA")).setAsString(textoBanda);
                q.paramByName(QStringLiteral("MANUAL")).setAsInteger(1);
                q.execSql();
            },
            [](const db::EDatabaseError &e) { return e.message().contains(QStringLiteral("historico_anomalia_manual_motivo")); });
    }

    int m_numero;
    Opcoes m_opcoes;
    int m_abertura;
    Relogio::time_point m_fim;
    std::mt19937 m_sorte;
    QStringList m_params;
    QString m_conexao;
    std::function<void(db::Database &)> m_aoConectar;
    db::Database *m_banco = nullptr;
    std::unique_ptr<db::Query> m_itens;
    db::UpdateSql m_atualiza;
    std::vector<std::unique_ptr<db::Query>> m_queries;
    db::Query *m_versao = nullptr, *m_alterados = nullptr, *m_tara = nullptr, *m_ordem = nullptr, *m_phServidor = nullptr,
              *m_gravaPesagem = nullptr, *m_estorno = nullptr, *m_anomalias = nullptr, *m_insereAnomalia = nullptr,
              *m_sessao = nullptr, *m_escreveSessao = nullptr;
    core::Variant m_versaoItens;
    long m_acoes = 0;
    bool m_escritaFeita = false;  // the last write was told done (its reload may have failed)
};

} // namespace

namespace {

// The percentile `p` (0-100) of the times, nearest rank.
double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(std::ceil(p / 100.0 * double(v.size()))) - (p > 0 ? 1 : 0));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

// Whether the saves of a half, in some order, lead from the pH it had to the one it has, each told
// save written over the pH before it, every told save used: a trail through all the saves seen as
// edges from the pH before to the pH after (an Euler trail, so a pH that recurs costs nothing). A
// save whose answer was lost may be in it or not: each choice is tried, up to 2^12 of them.
bool cadeiaDePH(const std::optional<double> &inicial, const std::optional<double> &final, const std::vector<PHGravado> &gravados)
{
    auto no = [](const std::optional<double> &v) { return v ? int(std::lround(*v * 100)) : -1; };
    std::vector<const PHGravado *> certos, incertos;
    for (const PHGravado &g : gravados)
        (g.certo ? certos : incertos).push_back(&g);
    if (incertos.size() > 12)
        incertos.resize(12);
    const int de = no(inicial), para = no(final);
    for (unsigned escolha = 0; escolha < (1u << incertos.size()); ++escolha) {
        std::vector<const PHGravado *> arestas = certos;
        for (size_t i = 0; i < incertos.size(); ++i)
            if (escolha & (1u << i))
                arestas.push_back(incertos[i]);
        if (arestas.empty()) {
            if (de == para)
                return true;
            continue;
        }
        // Each pH left as often as it is reached, but the first one more and the last one less.
        std::map<int, int> saldo;
        std::map<int, int> grupo;
        std::function<int(int)> raiz = [&](int v) {
            auto [it, novo] = grupo.emplace(v, v);
            return it->second == v ? v : (it->second = raiz(it->second));
        };
        for (const PHGravado *g : arestas) {
            const int a = no(g->antes), b = no(g->depois);
            ++saldo[a];
            --saldo[b];
            grupo[raiz(a)] = raiz(b);
        }
        bool ok = true;
        for (const auto &[v, d] : saldo)
            ok = ok && d == (v == de ? 1 : 0) - (v == para ? 1 : 0);
        ok = ok && saldo.count(de) && (de == para || saldo.count(para));
        // All the saves in one piece with the first pH.
        for (const auto &[v, d] : saldo)
            ok = ok && raiz(v) == raiz(de);
        if (ok)
            return true;
    }
    return false;
}

class Servidor
{
public:
    explicit Servidor(const QString &conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData())) {}
    bool ok() const { return PQstatus(m_conn.get()) == CONNECTION_OK; }
    // The rows of a query, each a list of texts ("" for null, as `nulo`).
    std::vector<QStringList> linhas(const QString &sql, const QString &nulo = QString()) const
    {
        std::vector<QStringList> out;
        PGresult *r = PQexec(m_conn.get(), sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "%s: %s\n", qPrintable(sql), PQresultErrorMessage(r));
        for (int l = 0; l < PQntuples(r); ++l) {
            QStringList linha;
            for (int c = 0; c < PQnfields(r); ++c)
                linha << (PQgetisnull(r, l, c) ? nulo : QString::fromUtf8(PQgetvalue(r, l, c)));
            out.push_back(linha);
        }
        PQclear(r);
        return out;
    }
    long numero(const QString &sql) const
    {
        const auto l = linhas(sql);
        return l.empty() || l[0].isEmpty() ? -1 : l[0][0].toLong();
    }

private:
    std::unique_ptr<PGconn, testsupport::PgConnCloser> m_conn;
};

std::map<Meia, std::optional<double>> phsDoServidor(const Servidor &s, int abertura)
{
    std::map<Meia, std::optional<double>> ph;
    for (const QStringList &l : s.linhas(QStringLiteral("SELECT id_registro_abate, banda, valor_ph FROM norva_pec.historico_abertura_camara_item"
                                                        " WHERE id_historico_abertura_camara = %1").arg(abertura)))
        ph[{l[0].toInt(), l[1].toInt()}] = l[2].isEmpty() ? std::nullopt : std::optional<double>(l[2].toDouble());
    return ph;
}

// The cluster stopped and started again, and station backends terminated, at random moments.
class Caos
{
public:
    Caos(const QString &conninfo, unsigned semente) : m_conninfo(conninfo), m_sorte(semente)
    {
        const QByteArray bin = qgetenv("PG_BIN");
        m_pgCtl = bin.isEmpty() ? QStringLiteral("pg_ctl") : QString::fromLocal8Bit(bin) + QStringLiteral("/pg_ctl");
        const QString host = QString::fromLocal8Bit(qgetenv("NORVA_PGHOST"));
        m_dados = host + QStringLiteral("/data");
        m_log = host + QStringLiteral("/server.log");
        m_dono = geteuid() == 0 ? QStringLiteral("runuser -u postgres -- ") : QString();
    }

    void rodar(Relogio::time_point ate)
    {
        while (true) {
            const auto espera = std::chrono::milliseconds(std::uniform_int_distribution<int>(4000, 12000)(m_sorte));
            if (Relogio::now() + espera >= ate)
                break;
            std::this_thread::sleep_for(espera);
            if (std::uniform_int_distribution<int>(1, 10)(m_sorte) <= 6) {
                Servidor s(m_conninfo);
                if (s.numero(QStringLiteral("SELECT count(*) FROM (SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                            " WHERE datname = current_database() AND pid <> pg_backend_pid()"
                                            "   AND usename <> current_user ORDER BY random() LIMIT 1) t"))
                    == 1)
                    ++terminados;
            } else {
                if (comando(QStringLiteral("-m immediate stop")))
                    ++paradas;
                std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(500, 3000)(m_sorte)));
                // "restart" starts it again with the options it was started with (postmaster.opts).
                if (!comando(QStringLiteral("-w -l '%1' restart").arg(m_log)))
                    std::fprintf(stderr, "the cluster did not start again\n");
            }
        }
    }

    long terminados = 0;
    long paradas = 0;

private:
    bool comando(const QString &acao) const
    {
        const QString linha = m_dono + QStringLiteral("'%1' -D '%2' %3 >/dev/null 2>&1").arg(m_pgCtl, m_dados, acao);
        return std::system(linha.toLocal8Bit().constData()) == 0;
    }

    QString m_conninfo;
    std::mt19937 m_sorte;
    QString m_pgCtl;
    QString m_dados;
    QString m_log;
    QString m_dono;
};

Opcoes lerOpcoes(int argc, char **argv)
{
    Opcoes o;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        auto valor = [&]() -> int {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argv[i]);
                std::exit(2);
            }
            bool ok = false;
            const int v = QByteArray(argv[++i]).toInt(&ok);
            if (!ok || v < 0) {
                std::fprintf(stderr, "%s: not a number: %s\n", argv[i - 1], argv[i]);
                std::exit(2);
            }
            return v;
        };
        if (a == "--estacoes")
            o.estacoes = std::max(1, valor());
        else if (a == "--segundos")
            o.segundos = std::max(1, valor());
        else if (a == "--pausa")
            o.pausaMs = valor();
        else if (a == "--semente")
            o.semente = unsigned(valor());
        else if (a == "--chaos")
            o.caos = true;
        else {
            std::fprintf(stderr, "usage: plant_load [--estacoes N] [--segundos S] [--pausa MS] [--semente K] [--chaos]\n");
            std::exit(2);
        }
    }
    return o;
}

const char *const kMotivosSql = R"SQL(
INSERT INTO norva_pec.motivo_desclassificacao (sigla, descricao, ativo, visib_camara, visib_ph, visib_curral, visib_calha)
VALUES ('HEM', 'HEMATOMA / CONTUSÃO', 1, 1, 1, 1, 1), ('CONT', 'CONTAMINAÇÃO GASTROINTESTINAL', 1, 1, 1, 0, 1),
       ('ABS', 'ABSCESSO VACINAL', 1, 1, 1, 0, 1);
)SQL";

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Opcoes opcoes = lerOpcoes(argc, argv);

    bancadapesagem::Bancada bancada{QString::fromUtf8(kMotivosSql)};
    const QString conninfo = bancada.server.superConninfo();
    // A commit the stations are told of is on disk, as on a plant's server (the private cluster runs
    // with synchronous_commit off, which a server stopped at once may lose the last commits of).
    bancada.server.execSuper(QStringLiteral("ALTER DATABASE \"%1\" SET synchronous_commit = on").arg(bancada.server.name()));
    const int abertura = bancada.abertura;
    std::map<Meia, std::optional<double>> phInicial;
    long quarteioInicial = 0, anomaliaInicial = 0;
    {
        Servidor s(conninfo);
        phInicial = phsDoServidor(s, abertura);
        quarteioInicial = s.numero(QStringLiteral("SELECT COALESCE(max(id_quarteio), 0) FROM norva_pcp.quarteio"));
        anomaliaInicial = s.numero(QStringLiteral("SELECT COALESCE(max(id_historico_anomalia), 0) FROM norva_pec.historico_anomalia"));
    }
    std::printf("%d stations, %d s, pause %d ms%s, on a chamber of %zu halves\n", opcoes.estacoes, opcoes.segundos, opcoes.pausaMs,
                opcoes.caos ? ", chaos" : "", phInicial.size());
    std::fflush(stdout);

    db::Database &tela = db::Database::byName(QStringLiteral("Data_Base"));
    const auto inicio = Relogio::now();
    const auto fim = inicio + std::chrono::seconds(opcoes.segundos);
    std::vector<std::unique_ptr<Estacao>> estacoes;
    for (int n = 1; n <= opcoes.estacoes; ++n)
        estacoes.push_back(std::make_unique<Estacao>(n, opcoes, tela, abertura, fim));
    std::vector<std::thread> threads;
    for (auto &e : estacoes)
        threads.emplace_back([&e] { (*e)(); });
    std::unique_ptr<Caos> caos;
    std::thread threadCaos;
    if (opcoes.caos) {
        // The last quarter of the run, at least 15 s, is quiet: every station must carry on after the last blow.
        caos = std::make_unique<Caos>(conninfo, opcoes.semente);
        const auto quieto = std::max<Relogio::duration>(std::chrono::seconds(15), (fim - inicio) / 4);
        threadCaos = std::thread([&caos, ate = fim - quieto] { caos->rodar(ate); });
    }
    for (auto &t : threads)
        t.join();
    if (threadCaos.joinable())
        threadCaos.join();
    const double segundos = ms(Relogio::now() - inicio) / 1000.0;

    // The server against what the stations were told.
    Servidor s(conninfo);
    if (!s.ok()) {
        std::fprintf(stderr, "the server cannot be reached for the checks\n");
        return 1;
    }
    Diario total;
    long semRetomar = 0;
    for (auto &e : estacoes) {
        const Diario &d = e->diario;
        for (int a = 0; a < kAcoes; ++a) {
            total.tempos[a].insert(total.tempos[a].end(), d.tempos[a].begin(), d.tempos[a].end());
            total.feitas[a] += d.feitas[a];
            total.recusadas[a] += d.recusadas[a];
            total.falhas[a] += d.falhas[a];
            total.incertas[a] += d.incertas[a];
        }
        total.jaPesadas += d.jaPesadas;
        for (const auto &[meia, gravados] : d.ph)
            total.ph[meia].insert(total.ph[meia].end(), gravados.begin(), gravados.end());
        total.vazamentos += d.vazamentos;
        total.recuperacoes += d.recuperacoes;
        semRetomar += d.depoisDaPerda == 0 ? 1 : 0;
        total.erros << d.erros;
    }

    const auto phFinal = phsDoServidor(s, abertura);
    long phPerdidos = 0, phGravados = 0;
    for (const auto &[meia, gravados] : total.ph) {
        for (const PHGravado &g : gravados)
            phGravados += g.certo ? 1 : 0;
        if (!cadeiaDePH(phInicial[meia], phFinal.at(meia), gravados))
            ++phPerdidos;
    }
    const long meiasInconsistentes = s.numero(QStringLiteral(
        "SELECT count(*) FROM (SELECT (i.peso_liquido IS NOT NULL) pesada,"
        "       (SELECT count(*) FROM norva_pcp.quarteio q WHERE q.id_registro_abate = i.id_registro_abate"
        "           AND q.banda = i.banda AND q.data_estorno IS NULL) ativos"
        "  FROM norva_pec.historico_abertura_camara_item i WHERE i.id_historico_abertura_camara = %1) m"
        " WHERE (pesada AND ativos <> 3) OR (NOT pesada AND ativos <> 0)").arg(abertura));
    const long meiasDuplas = s.numero(QStringLiteral(
        "SELECT count(*) FROM (SELECT 1 FROM norva_pcp.quarteio WHERE data_estorno IS NULL AND id_quarteio > %1"
        " GROUP BY id_registro_abate, banda, peca HAVING count(*) > 1) d").arg(quarteioInicial));
    const long pecasFeitas = s.numero(QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio WHERE id_quarteio > %1").arg(quarteioInicial));
    const long pecasEstornadas = s.numero(
        QStringLiteral("SELECT count(*) FROM norva_pcp.quarteio WHERE id_quarteio > %1 AND data_estorno IS NOT NULL").arg(quarteioInicial));
    const long anomalias = s.numero(
        QStringLiteral("SELECT count(*) FROM norva_pec.historico_anomalia WHERE manual = 1 AND id_historico_anomalia > %1").arg(anomaliaInicial));
    const long anomaliasDuplas = s.numero(QStringLiteral(
        "SELECT count(*) FROM (SELECT 1 FROM norva_pec.historico_anomalia WHERE manual = 1"
        " GROUP BY id_registro_abate, banda, motivo_desclassificacao HAVING count(*) > 1) d"));
    const long sessoesMisturadas = s.numero(QStringLiteral(
        "SELECT count(*) FROM (SELECT 1 FROM norva.clausula_in WHERE chave = %1 GROUP BY id_sessao"
        " HAVING count(DISTINCT numero) > 1) m").arg(kChaveSessao));

    // Told successes the server does not hold are losses; more on the server than told and unknown
    // together are doubles.
    auto perdas = [](long servidor, long ditas) { return std::max(0L, ditas - servidor); };
    auto duplas = [](long servidor, long ditas, long incertas) { return std::max(0L, servidor - ditas - incertas); };
    const long pesagensServidor = pecasFeitas / 3, estornosServidor = pecasEstornadas / 3;
    const long perdasPesagem = perdas(pesagensServidor, total.feitas[Pesagem]);
    const long duplasPesagem = duplas(pesagensServidor, total.feitas[Pesagem], total.incertas[Pesagem]) + meiasDuplas
                               + (pecasFeitas % 3 != 0 ? 1 : 0);
    const long perdasEstorno = perdas(estornosServidor, total.feitas[Estorno]);
    const long duplasEstorno = duplas(estornosServidor, total.feitas[Estorno], total.incertas[Estorno]) + (pecasEstornadas % 3 != 0 ? 1 : 0);
    const long perdasAnomalia = perdas(anomalias, total.feitas[Desclassificacao]);
    const long duplasAnomalia = duplas(anomalias, total.feitas[Desclassificacao], total.incertas[Desclassificacao]) + anomaliasDuplas;
    const long vazamentos = total.vazamentos + sessoesMisturadas;

    long acoes = 0;
    for (int a = Leitura + 1; a < kAcoes; ++a)
        acoes += total.feitas[a];
    std::printf("\n%-20s %8s %8s %8s %8s %9s %9s %9s\n", "action", "done", "refused", "failed", "unknown", "p50 ms", "p99 ms", "max ms");
    for (int a = 0; a < kAcoes; ++a)
        std::printf("%-20s %8ld %8ld %8ld %8ld %9.1f %9.1f %9.1f\n", kNomesAcoes[a], total.feitas[a], total.recusadas[a], total.falhas[a],
                    total.incertas[a], percentil(total.tempos[a], 50), percentil(total.tempos[a], 99), percentil(total.tempos[a], 100));
    std::printf("\nthroughput: %.1f writing actions/s (%ld in %.0f s); weighings refused on the station's own rows"
                " (\"Carcaça já Pesada!\"): %ld\n", double(acoes) / segundos, acoes, segundos, total.jaPesadas);
    std::printf("pH saves told done: %ld on %zu halves; halves whose pH is not the last told save: %ld\n", phGravados, total.ph.size(),
                phPerdidos);
    std::printf("weighings: told %ld, unknown %ld, on the server %ld; lost %ld, doubled %ld\n", total.feitas[Pesagem],
                total.incertas[Pesagem], pesagensServidor, perdasPesagem, duplasPesagem);
    std::printf("reversals: told %ld, unknown %ld, on the server %ld; lost %ld, doubled %ld\n", total.feitas[Estorno],
                total.incertas[Estorno], estornosServidor, perdasEstorno, duplasEstorno);
    std::printf("disqualifications: told %ld, unknown %ld, on the server %ld; lost %ld, doubled %ld\n", total.feitas[Desclassificacao],
                total.incertas[Desclassificacao], anomalias, perdasAnomalia, duplasAnomalia);
    std::printf("halves whose weight and quarters disagree: %ld\n", meiasInconsistentes);
    std::printf("session rows seen by another session: %ld\n", vazamentos);
    if (caos)
        std::printf("chaos: %ld backends terminated, %ld server stops; %ld recoveries; stations that did not carry on: %ld\n",
                    caos->terminados, caos->paradas, total.recuperacoes, semRetomar);
    for (const QString &e : total.erros)
        std::printf("unexpected: %s\n", qPrintable(e));

    const long perdasTotais = phPerdidos + perdasPesagem + perdasEstorno + perdasAnomalia;
    const long duplasTotais = duplasPesagem + duplasEstorno + duplasAnomalia;
    std::printf("\nlosses %ld, doubles %ld, inconsistent halves %ld, leaks %ld\n", perdasTotais, duplasTotais, meiasInconsistentes, vazamentos);
    estacoes.clear();
    return perdasTotais + duplasTotais + meiasInconsistentes + vazamentos + (caos ? semRetomar : 0) > 0 ? 1 : 0;
}
