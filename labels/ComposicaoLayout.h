#pragma once

#include "platform/db/Field.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// The composition of an old-style layout: its fields become the select list of a query around the
// layout's data query, and each result row becomes the label's lines.

// A text as an SQL literal and a name as an SQL identifier, each with its quote doubled inside, so
// that a layout's constant, format or column name cannot end them.
QString LiteralSql(const QString &texto);
QString IdentificadorSql(const QString &nome);

// One field of an old-style layout with what it takes from its record, as the field query reads them.
struct TCampoLayout
{
    QString ordemRegistro;  // ORDEM_REGISTRO of the field's record: the column alias is X followed by it
    QString tipo;           // "V" a column of the data query, "U" the same in hexadecimal UTF-16LE, else a constant
    QString formato;        // TO_CHAR format of number and date-time columns
    QString tamanho;        // width of a fixed-width field
    QString conteudo;       // the column name, or the constant
    int eliminaEspacoVazio = 0;  // 1: trimmed
    int fixo = 0;                // FIXO of the record, 1: fixed width
};

// The select-list expression of one field with its alias; empty for a column whose type has no text
// form. `tipoColuna` and `nomeColuna` (the column's name as the server spells it) are read only for
// "V" and "U" fields.
QString ExpressaoColunaLayout(const TCampoLayout &campo, db::FieldType tipoColuna, const QString &nomeColuna);

// Appends the field's expression to the select list, the column taken from the open data query; a "U"
// field sets `impressaoDll` (the label is then sent as one text, not written to a file).
void MontaColunaLayout(const TCampoLayout &campo, const db::Query &dados, QString &listaSelecao, bool &impressaoDll);

// The query around the data query's text: the select list over it, or a single null column when the
// layout has no field.
QStringList ConsultaLayout(const QString &listaSelecao, const QString &sqlDados);
// Gives `consulta` that text and the data query's parameters with their types and values.
void PreparaConsultaLayout(db::Query &consulta, const QString &listaSelecao, db::Query &dados);

// The key that puts a column on its record's line: its name up to the first "_".
QString ChaveColunaLayout(const QString &nomeColuna);
// The lines of the current row in text mode: columns of one key joined, each line trimmed.
QStringList LinhasEtiquetaLayout(const db::Query &consulta);
// The current row in direct mode: every value joined, the "UNICODE" columns decoded.
QString TextoEtiquetaLayout(const db::Query &consulta);

// The temporary label file of a box: the system's temporary folder + "NORVA/" (made when missing),
// "etiqueta_" and the box number; while that exists the name takes the time "DDMMYY_HH_NN_SS" after the
// box number instead. Raises a silent abort when the name still exists after 11 such renamings.
QString NomeArquivoEtiqueta(const QString &numeroCaixa);
