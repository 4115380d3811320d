/*
 * Holds the settings of the one database session and prepares the server side each time the
 * connection is made. The constructor stores the settings and hooks the after-connect handler
 * without connecting. The handler then sets the role, the regional parameters and the company, in
 * that order. SetEmpresa changes the company on the open session and records it for the next
 * connection.
 */
#include "U_Datamodule_Library.h"

#include "Configuracao.h"
#include "NomesSistema.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"

#include <QFileInfo>

TDataModule_Library *DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library()
{
    RegistraNomesSistema();
    const Configuracao configuracao = Configuracao::carregar();
    // Kept as members because the handler needs them at each connection, when the local settings
    // object is gone.
    m_papel = configuracao.papel;
    m_senhaPapel = configuracao.senhaPapel;
    Database1.params = parametrosPadrao(configuracao);
    Database1.afterConnect = [this](db::Database &sender) { Database1AfterConnect(sender); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() = default;

// Server, user and password come from the settings and the rest is fixed. Database1AfterConnect
// reads DEFAULT COMPANY back from this list.
QStringList TDataModule_Library::parametrosPadrao(const Configuracao &c)
{
    return QStringList{
        QStringLiteral("SERVER NAME=") + c.servidor,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + c.usuario,
        QStringLiteral("PASSWORD=") + c.senha,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::arquivoTraducao()
{
    // The folder already ends with a separator; the doubled one that follows is accepted.
    return PastaExecutavel() + QStringLiteral("/traducaodevexpress.ini");
}

void TDataModule_Library::DataModuleCreate()
{
    const QString caminho = arquivoTraducao();
    if (!QFileInfo::exists(caminho))
        return;
    // The localiser stays off while its texts and language are replaced, and goes on again when
    // both are in place.
    cxLocalizer.setActive(false);
    cxLocalizer.loadFromFile(caminho);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Database &sender)
{
    db::Query q(QStringLiteral("Data_Base"));
    // The password goes as a bound value: a statement's text may reach the server's log.
    q.setSql(QStringLiteral("SET ROLE ") + m_papel + QStringLiteral(" IDENTIFIED BY :SENHA_PAPEL"));
    q.paramByName(QStringLiteral("SENHA_PAPEL")).setAsString(m_senhaPapel);
    q.execSql();

    q.setSql(QStringLiteral("BEGIN NORVA.SET_NLS_PARAMETERS; END;"));
    q.execSql();

    // A company chosen through SetEmpresa wins, so a new connection does not fall back to the
    // default. Otherwise DEFAULT COMPANY counts, and 1 when it is not a number.
    double empresa = 1;
    if (m_empresa)
        empresa = *m_empresa;
    else if (!core::TryStrToFloat(sender.paramValue(QStringLiteral("DEFAULT COMPANY")), empresa))
        empresa = 1;
    q.setSql(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSql();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("BEGIN NORVA.PKG_NORVA.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSql();
    // Recorded after the server has accepted it: if execSql throws, the next connection still uses
    // the previous company.
    m_empresa = codigo_empresa;
}
