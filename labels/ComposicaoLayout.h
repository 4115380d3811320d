#pragma once

#include "platform/db/Field.h"

#include <QFile>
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

// The folder of the label files: the system's temporary folder + "NORVA-" and the user's id, made
// when missing and open to this user only. Raises core::Exception when that name is not a folder of
// this user's own (another user made it, or it is a link or a file), so that no one else can plant,
// read or swap a label file.
QString PastaEtiquetas();

// The temporary label file of one old-style label, in PastaEtiquetas: "etiqueta_" and the box number;
// while that name is taken (by anything: a file, a folder, a link even to nowhere) the time
// "DDMMYY_HH_NN_SS" after the box number instead, and a silent abort when the name is still taken
// after 11 such renamings. The file is made at once, exclusively, never through a link and readable by
// this user only, so the name is the label's from then on; it is removed with the object.
class TArquivoEtiqueta
{
public:
    explicit TArquivoEtiqueta(const QString &numeroCaixa);
    ~TArquivoEtiqueta();
    TArquivoEtiqueta(const TArquivoEtiqueta &) = delete;
    TArquivoEtiqueta &operator=(const TArquivoEtiqueta &) = delete;

    const QString &nome() const { return m_nome; }
    // The label's lines go through the descriptor the file was made with.
    QFile &saida() { return m_saida; }
    // Removes the file (once); the send of a label never written then finds none.
    void Remove();

private:
    QString m_nome;
    QFile m_saida;
    bool m_existe = false;
};
