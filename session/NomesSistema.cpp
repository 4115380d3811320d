/*
 * Registers the names that the database layer needs, for the whole process, before the queries
 * that depend on them run.
 */
#include "NomesSistema.h"

#include "platform/db/Database.h"
#include "platform/db/OracleDialect.h"

void RegistraNomesSistema()
{
    db::Database::setDefaultName(QStringLiteral("Data_Base"));
    db::Database::setApplicationName(QStringLiteral("norva"));
    db::PackageCatalog pacotes;
    pacotes.packagePrefixes = {QStringLiteral("pkg_")};
    // A call without arguments may drop its parentheses in Oracle SQL and then reads like a
    // column, as Get_Empresa does in EmpresaAtual; this list tells such routines apart.
    pacotes.parameterlessRoutines = {
        QStringLiteral("pkg_norva.get_empresa"),
        QStringLiteral("pkg_norva.get_no_insert"),
        QStringLiteral("pkg_norva.get_no_update"),
        QStringLiteral("pkg_norva.get_no_delete"),
        QStringLiteral("pkg_inconsistencia_contabil.grava_inconsistencia"),
        QStringLiteral("pkg_inconsistencia_contabil.zera_inconsistencia"),
        QStringLiteral("norva.set_nls_parameters"),
    };
    pacotes.packageVariables = {
        QStringLiteral("pkg_lote_entrada.v_cancelando_impressao"),
        QStringLiteral("pkg_lote_entrada.v_motivo_nao_impressao"),
    };
    db::registerPackageCatalog(pacotes);
}
