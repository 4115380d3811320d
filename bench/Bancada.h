#pragma once

// What the screen benchmarks share: no sound, the dialogs answered without showing them, and a
// screen's statement sent as the server receives it, through bare libpq.
#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Sound.h"

#include <QStringList>

#include <libpq-fe.h>

#include <cstdio>
#include <functional>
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

} // namespace bancada
