// A cleanup that fails in the plug-in reports where a failing event handler does: to the application
// object's OnException (the error dialog), a silent abort to nobody.
#include "platform/core/Exception.h"
#include "platform/core/ScopeGuards.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(CleanupErrors, ReachTheApplicationsExceptionHandler)
{
    ui::TApplication &app = ui::TApplication::instance();
    QStringList handled;
    app.OnException = [&](QObject *, const std::exception &e) { handled << QString::fromUtf8(e.what()); };
    {
        const auto aborts = core::finally([] { core::Abort(); });
        const auto fails = core::finally([] { throw core::Exception(QStringLiteral("Erro ao fechar a consulta")); });
    }
    app.OnException = nullptr;
    EXPECT_EQ(handled, QStringList{QStringLiteral("Erro ao fechar a consulta")});
}
