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

    // NORVA_SERVER, NORVA_USER_NAME, NORVA_PASSWORD, NORVA_ROLE, NORVA_ROLE_PASSWORD override the
    // file named by NORVA_CONFIG, or "norva.ini" beside the host program (section [Banco]:
    // Servidor, Usuario, Senha, Papel, SenhaPapel).
    static Configuracao carregar();
};

// The folder of the running program, with a trailing separator.
QString PastaExecutavel();
