#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {

// A statement as the server must receive it. Parameters are still written ":name" and a literal
// colon "::", exactly as in the text handed to a query; binding turns them into $n afterwards.
struct Translation
{
    QString sql;
    // Statements the connection runs once before the first use of `sql` (the creation of a
    // pg_temp procedure for an anonymous block); empty for most texts. `setupKey` names them, so a
    // connection remembers what it has already run.
    QStringList setup;
    QString setupKey;
    // For a block turned into a procedure call: the parameters in the order of the procedure's
    // arguments (each is bound as an argument), and the names of those that the block assigns
    // (returned as output values of the call).
    QStringList procedureParams;
    QStringList outputParams;
    // Values that the text carried inline and the translation turned into parameters (a password
    // typed after IDENTIFIED BY), as name and value: bound as text, never sent as SQL. A statement
    // whose translation holds any is not cached.
    QList<QPair<QString, QString>> boundValues;
};

// The names of the server's stored code that change how a text is translated. The system registers its
// own when it is loaded, before it translates anything; without them no name is taken for a package.
struct PackageCatalog
{
    // Prefixes that mark package names: a dotted name whose next-to-last part begins with one is
    // "owner.package.member" or "package.member", sent as "package.member".
    QStringList packagePrefixes;
    // Routines called without parentheses, as "package.routine" or "owner.routine": sent with "()".
    QStringList parameterlessRoutines;
    // Package variables, as "package.variable", kept on the server as custom settings.
    QStringList packageVariables;
};
// Adds the names (any letter case) to the catalogue. Each change counts up packageCatalogVersion(),
// so that translations cached under an older catalogue are made again.
void registerPackageCatalog(const PackageCatalog &names);
quint64 packageCatalogVersion();

// Translates the Oracle forms that PostgreSQL does not accept; everything else is left as it is, so
// a text it cannot handle reaches the server unchanged. Statements keep their translations in the
// statement cache (Statement.h).
Translation translateOracle(const QString &oracleSql);

} // namespace db
