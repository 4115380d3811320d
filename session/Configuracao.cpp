/*
 * Builds the connection settings in layers, each over the last: the struct's defaults, the
 * settings file if it exists, then the environment.
 */
#include "Configuracao.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

QString env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

} // namespace

QString PastaExecutavel()
{
    // Linux points this link at the running program, so the folder is the host's and not the
    // library's.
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
        QSettings ini(arquivo, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Banco"));
        c.servidor = ini.value(QStringLiteral("Servidor")).toString();
        c.usuario = ini.value(QStringLiteral("Usuario")).toString();
        c.senha = ini.value(QStringLiteral("Senha")).toString();
        // Without a Papel key the struct's default role stays.
        c.papel = ini.value(QStringLiteral("Papel"), c.papel).toString();
        c.senhaPapel = ini.value(QStringLiteral("SenhaPapel")).toString();
    }
    // An empty variable counts as not set, so it cannot blank a value that the file gave.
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
