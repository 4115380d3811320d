#pragma once

#include <QString>

// The deployment's connection settings: where the server is, the login, and the application
// role with its password. Read from the environment, or else from the settings file; never shown
// or logged.
struct Configuracao
{
    QString servidor;     // libpq connection string: host, port, dbname
    QString usuario;
    QString senha;
    QString papel = QStringLiteral("NORVA_USER");
    QString senhaPapel;
    // Why the settings file was refused, naming it and what to do about it; nothing of it was then
    // read. Empty when the file was read or there is none.
    QString recusa;

    // NORVA_SERVER, NORVA_USER_NAME, NORVA_PASSWORD, NORVA_ROLE, NORVA_ROLE_PASSWORD override the
    // file named by NORVA_CONFIG, or "norva.ini" beside the host program (section [Banco]:
    // Servidor, Usuario, Senha, Papel, SenhaPapel). The file holds passwords: one that is not the
    // running user's own, or that its group or others may read or write, is refused.
    static Configuracao carregar();
};

// The folder of the running program, with a trailing separator.
QString PastaExecutavel();
