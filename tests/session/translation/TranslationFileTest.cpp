#include "session/U_Datamodule_Library.h"
#include "platform/core/Exception.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A program of its own: the file lies beside the program, where no other test looks.
namespace {

// The pack's translation file beside the program.
class TranslationFileTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QFile::remove(path);
        QDir().rmdir(path);
    }
    void write(const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString path = TDataModule_Library::arquivoTraducao();
};

TEST_F(TranslationFileTest, SelectsTheSecondLanguageOrTheLastOneAndAnUnreadableFileIsAnError)
{
    TDataModule_Library none;
    EXPECT_FALSE(none.cxLocalizer.active());
    EXPECT_EQ(none.cxLocalizer.text(QStringLiteral("sOK"), QStringLiteral("OK")), QStringLiteral("OK"));

    write("[Português]\nsOK=Confirmar\n");
    TDataModule_Library one;
    EXPECT_TRUE(one.cxLocalizer.active());
    EXPECT_EQ(one.cxLocalizer.language(), QStringLiteral("Português"));
    EXPECT_EQ(one.cxLocalizer.text(QStringLiteral("sOK"), QStringLiteral("OK")), QStringLiteral("Confirmar"));

    write("[English]\nsOK=Okay\n[Português]\nsOK=Confirmar\n[Español]\nsOK=Aceptar\n");
    TDataModule_Library three;
    EXPECT_EQ(three.cxLocalizer.language(), QStringLiteral("Português"));
    EXPECT_EQ(three.cxLocalizer.text(QStringLiteral("sCancel"), QStringLiteral("Cancel")), QStringLiteral("Cancel"));

    // A file that is there but cannot be read is an error at creation. (In this same test: the
    // cases share the one path beside the program, and tests may run at the same time.)
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkdir(path));
    EXPECT_THROW(TDataModule_Library(), core::Exception);
}


} // namespace
