#pragma once

#include "platform/db/Query.h"
#include "platform/ui/Form.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"
#include "WidgetTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace frameworktest {

// Types a text key by key, letters beyond ASCII included.
inline void digitaTexto(QWidget *widget, const QString &texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The shown control of that name under a widget (a grid's closed cell editors linger hidden until
// deleted).
template<typename T>
T *controleVisivel(QWidget *parent, const QString &nome)
{
    for (T *w : parent->findChildren<T *>(nome))
        if (w->isVisible())
            return w;
    return nullptr;
}

// A table of chambers on a database of its own, read by the session's "Data_Base" as the
// application login: ids 1 to 5, one description holding a quote, one holding an accent.
class CamarasTest : public ::testing::Test
{
protected:
    CamarasTest()
    {
        server.useAsSystemServer();
        server.execSuper(QStringLiteral(
            "CREATE TABLE norva_pcp.camara_teste (id integer, descricao varchar(40), abertura timestamp(0), "
            "peso numeric(9,2), ativo integer);"
            "INSERT INTO norva_pcp.camara_teste VALUES "
            "(1, 'CAMARA 1', '2026-12-01', 10.5, 1), (2, 'CAMARA 2', '2026-12-05', NULL, 1), "
            "(3, 'Camara d''Oeste', '2026-12-09', 30, NULL), (4, 'CÂMARA FRIA', '2026-12-20', NULL, 0), "
            "(5, 'PISO', '2026-11-30', 50, 1);"
            "GRANT SELECT ON norva_pcp.camara_teste TO norva_user"));
        module = std::make_unique<TDataModule_Library>();
    }

    // Shows a form modally through the script; `steps` drive it once it is on the screen.
    template<typename Open>
    static auto mostra(const QString &nome, ui::Form *form, const std::function<void()> &steps, Open open)
    {
        testsupport::DialogScript script;
        script.modal(nome, [&](QDialog *d) {
            EXPECT_TRUE(showActive(d));
            steps();
            return form->modalResult();
        });
        return open();
    }

    // The ids of the rows of a query, in its order.
    static QList<int> ids(db::Query &q, const QString &campo = QStringLiteral("ID"))
    {
        QList<int> r;
        const int f = q.fieldByName(campo).index();
        for (int i = 0; i < q.recordCount(); ++i)
            r << q.valueAt(i, f).toInt();
        return r;
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
};

} // namespace frameworktest
