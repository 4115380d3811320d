#include "framework/U_VerificaSenha.h"
#include "platform/db/Database.h"
#include "session/U_Datamodule_Library.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestDatabase.h"
#include "WidgetTest.h"

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kInspetor = QStringLiteral("INSPETOR");

// The session's database connecting by itself as the application login to a database of its own;
// the login dialog is shown modally through the script and driven inside it.
class VerificaSenhaTest : public ::testing::Test
{
protected:
    VerificaSenhaTest()
    {
        server.useAsSystemServer();
        module = std::make_unique<TDataModule_Library>();
        form = std::make_unique<TF_VerificaSenha>();
    }

    // The login's password (the same as the application login's, in lower case on this cluster).
    static QString senhaCerta() { return testsupport::ClusterSettings::get().appPassword; }

    // Shows the dialog modally; `steps` drives it once it is on the screen.
    int mostra(const std::function<void()> &steps, const QString &expectedMessage = {})
    {
        testsupport::DialogScript script;
        script.modal(QStringLiteral("F_VerificaSenha"), [&](QDialog *d) {
            EXPECT_TRUE(frameworktest::showActive(d));
            steps();
            return form->modalResult();
        });
        if (!expectedMessage.isEmpty())
            script.message(expectedMessage, ui::mrOk, QStringLiteral("Erro"));
        return form->ShowModal();
    }

    void digitaUsuario(const QString &texto)
    {
        QTest::mouseClick(form->Usuario, Qt::LeftButton);
        form->Usuario->selectAll();
        QTest::keyClicks(form->Usuario, texto);
    }

    void digitaSenha(const QString &texto)
    {
        QTest::mouseClick(form->Senha, Qt::LeftButton);
        QTest::keyClicks(form->Senha, texto);
    }

    // Sessions of a user on this test's database, as the server sees them.
    int sessoesDe(const QString &usuario) const
    {
        return server.scalarSuper(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1' AND datname = '%2'")
                                      .arg(usuario, server.name()))
            .toInt();
    }

    testsupport::TestDatabase server;
    std::unique_ptr<TDataModule_Library> module;
    std::unique_ptr<TF_VerificaSenha> form;
};

TEST_F(VerificaSenhaTest, TheRightPasswordConnectsASecondSessionAndCloses)
{
    const int result = mostra([&] {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Login"));
        // The main connection's user is offered, the password box has the focus.
        EXPECT_EQ(form->Usuario->text(), testsupport::ClusterSettings::get().appUser);
        EXPECT_EQ(QApplication::focusWidget(), form->Senha);
        digitaUsuario(QStringLiteral("inspetor"));
        EXPECT_EQ(form->Usuario->text(), kInspetor);
        digitaSenha(senhaCerta());
        EXPECT_EQ(form->Senha->displayText(), QString(senhaCerta().size(), u'*'));
        QTest::keyClick(form->Senha, Qt::Key_Return);
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(form->Conectou);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Usuario->text(), kInspetor);
    // A connection of its own, next to the main one, open until the form goes.
    db::Database *login = db::Database::find(QStringLiteral("Database_Senha"));
    ASSERT_EQ(login, form->Database_Login.get());
    EXPECT_TRUE(login->connected());
    EXPECT_NE(login->handle(), db::Database::byName(QStringLiteral("Data_Base")).handle());
    EXPECT_EQ(sessoesDe(kInspetor), 1);
}

TEST_F(VerificaSenhaTest, AFailedLoginWarnsAndStaysOpenUntilCancelled)
{
    const struct
    {
        const char *name;
        QString usuario;
        QString senha;
        bool escNoUsuario;  // submitted by Esc from the user box rather than by OK
    } cases[] = {
        {"wrong password", kInspetor, QStringLiteral("errada"), false},
        {"wrong password from the user box", kInspetor, QStringLiteral("errada"), true},
        {"unknown user", QStringLiteral("NINGUEM"), senhaCerta(), true},
        // The client library would otherwise take the password from its environment.
        {"empty password", kInspetor, QString(), false},
        {"empty user", QString(), senhaCerta(), false},
    };
    qputenv("PGPASSWORD", senhaCerta().toUtf8());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<TF_VerificaSenha>();
        const int result = mostra(
            [&] {
                digitaUsuario(c.usuario);
                if (c.usuario.isEmpty())
                    form->Usuario->clear();
                digitaSenha(c.senha);
                if (c.escNoUsuario) {
                    QTest::mouseClick(form->Usuario, Qt::LeftButton);
                    QTest::keyClick(form->Usuario, Qt::Key_Escape);
                } else {
                    QTest::mouseClick(form->SpeedButton2, Qt::LeftButton);
                }
                // The message came (the script answered it); the dialog waits with the password box focused.
                EXPECT_TRUE(form->isVisible());
                EXPECT_EQ(QApplication::focusWidget(), form->Senha);
                EXPECT_FALSE(form->Conectou);
                QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
            },
            QStringLiteral("Senha e usuário não combinam !"));
        EXPECT_EQ(result, ui::mrCancel);
        EXPECT_FALSE(form->Conectou);
        EXPECT_FALSE(form->Database_Login->connected());
        EXPECT_EQ(sessoesDe(kInspetor), 0);
    }
    qunsetenv("PGPASSWORD");
}

TEST_F(VerificaSenhaTest, APasswordTypedInCapitalsArrivesInLowerCase)
{
    ASSERT_EQ(senhaCerta(), senhaCerta().toLower());
    ASSERT_NE(senhaCerta(), senhaCerta().toUpper()) << "a password without letters shows nothing here";
    const int result = mostra([&] {
        digitaUsuario(kInspetor);
        digitaSenha(senhaCerta().toUpper());
        EXPECT_EQ(form->Senha->text(), senhaCerta());
        QTest::keyClick(form->Senha, Qt::Key_Return);
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(form->Conectou);
}

TEST_F(VerificaSenhaTest, EscInEitherBoxSubmits)
{
    for (const char *box : {"Usuario", "Senha"}) {
        SCOPED_TRACE(box);
        form = std::make_unique<TF_VerificaSenha>();
        const int result = mostra([&] {
            digitaUsuario(kInspetor);
            digitaSenha(senhaCerta());
            auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(box));
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        EXPECT_EQ(result, ui::mrOk);
        EXPECT_TRUE(form->Conectou);
    }
}

TEST_F(VerificaSenhaTest, EnterInTheUserBoxGoesToThePasswordBox)
{
    mostra([&] {
        digitaUsuario(QStringLiteral("inspetor"));
        QTest::keyClick(form->Usuario, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), form->Senha);
        EXPECT_TRUE(form->isVisible());
        QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    });
    EXPECT_FALSE(form->Conectou);
}

TEST_F(VerificaSenhaTest, NothingKeepsThePasswordOnceReleased)
{
    const int result = mostra([&] {
        digitaUsuario(kInspetor);
        digitaSenha(senhaCerta());
        QTest::keyClick(form->Senha, Qt::Key_Return);
    });
    ASSERT_EQ(result, ui::mrOk);
    auto hasPassword = [&](const QStringList &params) {
        return params.contains(QStringLiteral("PASSWORD=") + senhaCerta());
    };
    EXPECT_TRUE(hasPassword(form->Database_Login->params));

    // Forgetting leaves no way back to it, and the proven connection stays.
    form->EsqueceSenha();
    EXPECT_TRUE(form->Senha->text().isEmpty());
    form->Senha->undo();
    EXPECT_TRUE(form->Senha->text().isEmpty());
    EXPECT_FALSE(hasPassword(form->Database_Login->params));
    EXPECT_TRUE(form->Database_Login->connected());

    // Releasing the form forgets it too, and closes the verifying connection.
    auto second = std::make_unique<TF_VerificaSenha>();
    std::swap(form, second);
    second.reset();
    ASSERT_EQ(mostra([&] {
                  digitaUsuario(kInspetor);
                  digitaSenha(senhaCerta());
                  QTest::keyClick(form->Senha, Qt::Key_Return);
              }),
              ui::mrOk);
    QString lastText = QStringLiteral("unset");
    QObject::connect(form->Senha, &QLineEdit::textChanged, [&](const QString &t) { lastText = t; });
    QPointer<TF_VerificaSenha> watched = form.release();
    ui::TApplication::Release(watched);
    frameworktest::processDeferredDeletes();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(lastText, QString());
    EXPECT_EQ(db::Database::find(QStringLiteral("Database_Senha")), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessoesDe(kInspetor) == 0; }, 5000));
}

} // namespace
