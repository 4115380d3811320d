#include "session/Configuracao.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Failures show texts, not bytes.
void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// The settings of one test: NORVA_CONFIG names a file of its own, and no variable overrides the file.
class ConfiguracaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *nome : {"NORVA_CONFIG", "NORVA_SERVER", "NORVA_USER_NAME", "NORVA_PASSWORD", "NORVA_ROLE",
                                 "NORVA_ROLE_PASSWORD"}) {
            m_antes.emplace_back(nome, qgetenv(nome));
            qunsetenv(nome);
        }
        ASSERT_TRUE(m_pasta.isValid());
        arquivo = m_pasta.filePath(QStringLiteral("norva.ini"));
        QFile ini(arquivo);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Banco]\nServidor=host=/tmp/pg port=5433 dbname=norva\nUsuario=ESTACAO\nSenha=senha-do-login\n"
                  "Papel=NORVA_PAPEL\nSenhaPapel=senha-do-papel\n");
        qputenv("NORVA_CONFIG", QFile::encodeName(arquivo));
    }
    void TearDown() override
    {
        for (const auto &[nome, valor] : m_antes) {
            if (valor.isNull())
                qunsetenv(nome);
            else
                qputenv(nome, valor);
        }
    }

    // Nothing of a refused file is read.
    static void nadaLido(const Configuracao &c)
    {
        EXPECT_EQ(c.servidor, QString());
        EXPECT_EQ(c.usuario, QString());
        EXPECT_EQ(c.senha, QString());
        EXPECT_EQ(c.papel, QStringLiteral("NORVA_USER"));
        EXPECT_EQ(c.senhaPapel, QString());
    }

    QString arquivo;

private:
    QTemporaryDir m_pasta;
    std::vector<std::pair<const char *, QByteArray>> m_antes;
};

// The file holds the login's and the role's passwords: it is read only while its owner alone may read
// and write it; any right of the group or of others refuses it, with the file and the fix.
TEST_F(ConfiguracaoTest, ReadOnlyWhileOnlyItsOwnerMayReadOrWriteIt)
{
    const struct
    {
        mode_t modo;
        const char *texto;  // the mode as the refusal gives it; nullptr: read
    } casos[] = {
        {0600, nullptr}, {0400, nullptr}, {0644, "0644"}, {0640, "0640"}, {0604, "0604"}, {0620, "0620"}, {0602, "0602"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.modo);
        ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), c.modo), 0);
        const Configuracao configuracao = Configuracao::carregar();
        if (!c.texto) {
            EXPECT_EQ(configuracao.recusa, QString());
            EXPECT_EQ(configuracao.servidor, QStringLiteral("host=/tmp/pg port=5433 dbname=norva"));
            EXPECT_EQ(configuracao.usuario, QStringLiteral("ESTACAO"));
            EXPECT_EQ(configuracao.senha, QStringLiteral("senha-do-login"));
            EXPECT_EQ(configuracao.papel, QStringLiteral("NORVA_PAPEL"));
            EXPECT_EQ(configuracao.senhaPapel, QStringLiteral("senha-do-papel"));
        } else {
            EXPECT_EQ(configuracao.recusa,
                      QStringLiteral("the settings file %1 holds passwords and its mode %2 lets others read or change it;"
                                     " make it readable by its owner only: chmod 600 %1")
                          .arg(arquivo, QLatin1String(c.texto)));
            nadaLido(configuracao);
        }
    }
}

// A file of another user's, even one that only its owner may read, is not taken for this user's.
TEST_F(ConfiguracaoTest, AFileOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(arquivo).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(arquivo).constData(), 65534, 65534), 0);
    const Configuracao configuracao = Configuracao::carregar();
    EXPECT_EQ(configuracao.recusa, QStringLiteral("the settings file %1 holds passwords and belongs to another user (uid 65534);"
                                                  " it must be the running user's own: chown 0 %1 and chmod 600 %1")
                                       .arg(arquivo));
    nadaLido(configuracao);
}

} // namespace
