#pragma once

#include "platform/core/TextLocalizer.h"
#include "platform/db/Database.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The library's one session container: the database through which every query runs (registered
// as "Data_Base"), and the localiser of the grid and editor pack's texts.
struct Configuracao;

class TDataModule_Library : public QObject
{
public:
    TDataModule_Library();  // runs DataModuleCreate
    ~TDataModule_Library() override;

    db::Database Database1{QStringLiteral("Data_Base")};
    core::TextLocalizer cxLocalizer;

    void DataModuleCreate();
    void Database1AfterConnect(db::Database &sender);
    void SetEmpresa(double codigo_empresa);

    // The parameter list used when the database connects by itself.
    static QStringList parametrosPadrao(const Configuracao &c);
    // The path of the pack's translation file beside the host program.
    static QString arquivoTraducao();

private:
    QString m_papel;
    QString m_senhaPapel;
    // The company made current by SetEmpresa, set again when a lost connection is made again.
    std::optional<double> m_empresa;
};

// The one instance, created when the library is loaded and freed by LibExit.
extern TDataModule_Library *DataModule_Library;
