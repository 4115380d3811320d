/*
 * The database login settings are gathered from an ini file and then from environment variables,
 * which win. The file is read only after its mode and owner pass a check; otherwise the reason is
 * kept in recusa and the environment alone supplies values. A file that does not exist is no
 * refusal.
 */
#include "Configuracao.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// Why the settings file must not be read, or nothing when it may.
QString recusaArquivo(const QString &arquivo)
{
    struct stat info;
    if (::stat(QFile::encodeName(arquivo).constData(), &info) != 0)
        return QStringLiteral("the settings file %1 cannot be read: %2").arg(arquivo, qt_error_string(errno));
    // The mask keeps the group's and others' bits: 0640 leaves 040 and is refused, 0600 leaves 0
    // and passes.
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("the settings file %1 holds passwords and its mode %2 lets others read or change it;"
                              " make it readable by its owner only: chmod 600 %1")
            .arg(arquivo, QString::number(info.st_mode & 07777, 8).rightJustified(4, u'0'));
    if (info.st_uid != ::geteuid())
        return QStringLiteral("the settings file %1 holds passwords and belongs to another user (uid %2);"
                              " it must be the running user's own: chown %3 %1 and chmod 600 %1")
            .arg(arquivo, QString::number(info.st_uid), QString::number(::geteuid()));
    return {};
}

} // namespace

QString PastaExecutavel()
{
    // This link names the running process's program, which is the host when this code is loaded as
    // a library. The result ends in a separator, so a file name can be appended directly.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath() + QDir::separator();
}

Configuracao Configuracao::carregar()
{
    Configuracao c;
    QString arquivo = env("NORVA_CONFIG");
    if (arquivo.isEmpty())
        arquivo = PastaExecutavel() + QStringLiteral("norva.ini");
    if (QFileInfo::exists(arquivo)) {
        c.recusa = recusaArquivo(arquivo);
        if (c.recusa.isEmpty()) {
            QSettings ini(arquivo, QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("Banco"));
            c.servidor = ini.value(QStringLiteral("Servidor")).toString();
            c.usuario = ini.value(QStringLiteral("Usuario")).toString();
            c.senha = ini.value(QStringLiteral("Senha")).toString();
            // The role falls back to the value it already has when the key is absent; the other
            // fields become empty.
            c.papel = ini.value(QStringLiteral("Papel"), c.papel).toString();
            c.senhaPapel = ini.value(QStringLiteral("SenhaPapel")).toString();
        }
    }
    // An unset variable and an empty one both read as empty, so neither can clear a value taken
    // from the file.
    auto override = [](QString &target, const char *name) {
        const QString value = env(name);
        if (!value.isEmpty())
            target = value;
    };
    override(c.servidor, "NORVA_SERVER");
    override(c.usuario, "NORVA_USER_NAME");
    override(c.senha, "NORVA_PASSWORD");
    override(c.papel, "NORVA_ROLE");
    override(c.senhaPapel, "NORVA_ROLE_PASSWORD");
    return c;
}
