#pragma once

#include "platform/db/Field.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

// The classification label of a half carcass composed on the pH entry screen with an old-style
// layout: every field becomes a fixed-width column of a query around the layout's SQL, and each row
// of that query becomes the label's text lines. (The label engine composes old-style layouts its own
// way; the two differ in padding, trimming, separators and line grouping.)

// One field of the layout, as the screen's field query reads it.
struct TCampoEtiquetaClassificacao
{
    QString ordemRegistro;  // ORDEM_REGISTRO: the column's alias is X followed by it
    QString tipo;           // "V" a column of the layout's query, anything else a constant
    QString formato;        // format of number and date-time columns
    QString tamanho;        // width
    QString conteudo;       // the column's name, or the constant text
};

// What the field adds to `TempSQL`: the first column opens the select list, later ones are appended
// after a comma (a constant after a carriage return too). A column whose type has no text form adds
// nothing. `tipoColuna` is the type of the layout query's column of that name (read for "V" only).
QString CampoEtiquetaClassificacao(const TCampoEtiquetaClassificacao &campo, db::FieldType tipoColuna, bool primeira);

// The layout's SQL text wrapped so that only the pieces and bands chosen in the label dialog are
// printed, when its open query `sql` has a non-null BANDA in its first row (letters are matched with
// key 2 of the IN lists, numbers with key 3; a non-null ORIGEM with key 1); else the text as it is.
QString FiltraPecasBandas(const QString &texto, db::Query &sql);

// The text lines of the label query's current row: a column whose group (its name up to the first
// "_") differs from the current group starts a new line; each line trimmed; a null value adds nothing.
QStringList LinhasEtiquetaClassificacao(const db::Query &etiqueta);
