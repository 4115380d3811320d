#pragma once

// What the screen benchmarks share: a test database with the bench's plant as the system's server, no
// sound, the dialogs answered without showing them, the data module, and a screen's statement sent as
// the server receives it, through bare libpq.
#include "ph/U_DigitacaoPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Sound.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QStringList>
#include <QTest>

#include <libpq-fe.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace bancada {

class Silencio : public ui::SoundSink
{
public:
    void play(const QString &) override {}
    void beep() override {}
};

// Modal forms are handed to `modal`; messages are answered with OK, counted and the last one kept
// (and printed, unless `esperadas`: a run that expects them).
class Dialogos : public ui::DialogSeam
{
public:
    int handle(ui::DialogRequest &r) override
    {
        if (r.kind == ui::DialogRequest::Kind::Modal && modal)
            return modal(r.form);
        if (!esperadas)
            std::fprintf(stderr, "unexpected dialog: %s\n", qPrintable(r.text));
        ultima = r.text;
        mensagens++;
        return ui::mrOk;
    }
    std::function<int(QDialog *)> modal;
    bool esperadas = false;
    int mensagens = 0;
    QString ultima;
};

// The set-up every screen bench starts from: its plant written to a test database of the private
// cluster (NORVA_PG* variables), that database the system's server, sound and dialogs taken over and
// the data module made; undone in the reverse order after the bench's own members are gone.
struct Ambiente
{
    // `planta` fills the database before the data module connects.
    explicit Ambiente(const std::function<void(testsupport::TestDatabase &)> &planta)
    {
        server.useAsSystemServer();
        planta(server);
        ui::installSoundSink(&silencio);
        ui::installDialogSeam(&dialogos);
        module = std::make_unique<TDataModule_Library>();
    }
    explicit Ambiente(const QString &planta)
        : Ambiente([&planta](testsupport::TestDatabase &s) { s.execSuper(planta); })
    {
    }
    ~Ambiente()
    {
        module.reset();
        ui::installDialogSeam(nullptr);
        ui::installSoundSink(nullptr);
    }
    Ambiente(const Ambiente &) = delete;
    Ambiente &operator=(const Ambiente &) = delete;

    testsupport::TestDatabase server;
    Silencio silencio;
    Dialogos dialogos;
    std::unique_ptr<TDataModule_Library> module;
};

// The chamber-opening list on today's openings, shown as the user opens it.
inline std::unique_ptr<TF_DigitacaoPH> listaMostrada()
{
    auto lista = std::make_unique<TF_DigitacaoPH>();
    lista->show();
    if (!QTest::qWaitForWindowExposed(lista.get()))
        std::fprintf(stderr, "the list was not shown\n");
    return lista;
}

// A statement of a screen as the server receives it: translated, parameters as $n. `preparar`
// prepares it once on the connection (as the screens' layer does with a statement it runs again);
// otherwise each run sends the text.
struct Comando
{
    explicit Comando(const QString &oracle, bool preparar = false)
        : preparar(preparar)
    {
        static int n = 0;
        sql = db::placeholderStatement(db::translateOracle(oracle).sql, nomes).toUtf8();
        nome = "bancada_" + QByteArray::number(++n);
    }
    // `valor` gives each parameter's text by its name as the statement writes it.
    PGresult *exec(PGconn *c, const std::function<QByteArray(const QString &)> &valor) const
    {
        std::vector<QByteArray> valores;
        std::vector<const char *> ponteiros;
        for (const QString &n : nomes)
            valores.push_back(valor(n));
        for (const QByteArray &v : valores)
            ponteiros.push_back(v.isNull() ? nullptr : v.constData());
        if (!preparar)
            return PQexecParams(c, sql.constData(), int(ponteiros.size()), nullptr, ponteiros.data(), nullptr, nullptr, 0);
        if (!preparado) {
            PGresult *r = PQprepare(c, nome.constData(), sql.constData(), 0, nullptr);
            preparado = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!preparado)
                std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
            PQclear(r);
        }
        return PQexecPrepared(c, nome.constData(), int(ponteiros.size()), ponteiros.data(), nullptr, nullptr, 0);
    }
    QByteArray sql;
    QByteArray nome;
    QStringList nomes;
    bool preparar;
    mutable bool preparado = false;
};

// A result read into one variant per cell, as the screens' layer reads it (integers, numbers,
// timestamps, texts).
inline void lerLinhas(PGresult *r, std::vector<std::vector<core::Variant>> &linhas)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    auto digitos = [](const char *p, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (p[i] - '0');
        return v;
    };
    const int n = PQntuples(r), colunas = PQnfields(r);
    linhas.clear();
    linhas.reserve(size_t(n));
    for (int l = 0; l < n; ++l) {
        auto &linha = linhas.emplace_back();
        linha.reserve(size_t(colunas));
        for (int c = 0; c < colunas; ++c) {
            if (PQgetisnull(r, l, c)) {
                linha.push_back(core::Variant::null());
                continue;
            }
            const char *t = PQgetvalue(r, l, c);
            const int len = PQgetlength(r, l, c);
            switch (PQftype(r, c)) {
            case 23: {
                int v = 0;
                std::from_chars(t, t + len, v);
                linha.push_back(core::Variant(v));
                break;
            }
            case 1700: {
                double v = 0;
                std::from_chars(t, t + len, v);
                linha.push_back(core::Variant(v));
                break;
            }
            case 1114: {
                const QDate dia(digitos(t, 4), digitos(t + 5, 2), digitos(t + 8, 2));
                const double s = digitos(t + 11, 2) * 3600.0 + digitos(t + 14, 2) * 60.0 + digitos(t + 17, 2);
                linha.push_back(core::Variant(core::TDateTime(double(dia.toJulianDay() - epoch) + s / 86400.0)));
                break;
            }
            default:
                linha.push_back(core::Variant(QString::fromUtf8(t, len)));
            }
        }
    }
}

// The detail of the list's current opening, as the list opens it ("Preencher Planilha"), left open
// for the benchmarks: shown through the record-detail base, the opening's row put back in edit, as it
// is while the detail is open.
inline std::unique_ptr<TF_DigitacaoPHDetalhe> detalheAberto(TF_DigitacaoPH &lista, Dialogos &dialogos)
{
    auto detalhe = std::make_unique<TF_DigitacaoPHDetalhe>(
        &lista, TListaAberturaCamara{lista.DS_MainTable, &lista.Q_LinhaProducao, &lista.Q_ValidaRegistroExpedidos,
                                     &lista.empresaLinha});
    F_DigitacaoPHDetalhe = detalhe.get();
    dialogos.modal = [](QDialog *d) {
        d->show();
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d))
            std::fprintf(stderr, "the detail did not become active\n");
        return int(ui::mrNone);
    };
    detalhe->AlteraRegistro(lista.MainTable);
    dialogos.modal = nullptr;
    lista.MainTable.edit();
    return detalhe;
}

} // namespace bancada
