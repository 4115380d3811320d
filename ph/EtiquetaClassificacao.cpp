/*
 * Builds the SQL for classification labels and turns the fetched row into printable lines. One
 * function writes a single padded column of a SELECT, another wraps a query text so that it keeps
 * only certain bands and origins, and the last joins the columns of the current row into lines.
 * They share no state; each works only from its arguments.
 */
#include "EtiquetaClassificacao.h"

#include "labels/ComposicaoLayout.h"
#include "platform/db/Query.h"

QString CampoEtiquetaClassificacao(const TCampoEtiquetaClassificacao &campo, db::FieldType tipoColuna, bool primeira)
{
    const QString largura = QStringLiteral(", ") + campo.tamanho + QStringLiteral(") AS X") + campo.ordemRegistro;
    // Any type but V is fixed text: size 10 and order 3 give RPAD(<literal>, 10) AS X3.
    if (campo.tipo != u"V") {
        return (primeira ? QStringLiteral("SELECT RPAD(") : QStringLiteral("\r, RPAD(")) + LiteralSql(campo.conteudo) + largura;
    }
    const QString inicio = primeira ? QStringLiteral("SELECT RPAD(") : QStringLiteral(", RPAD(");
    const QString coluna = IdentificadorSql(campo.conteudo);
    switch (tipoColuna) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
        // TRIM drops the blank TO_CHAR reserves for the sign; the NLS setting fixes comma as
        // decimal and point as group separator, whatever the session uses.
        return inicio + QStringLiteral("TRIM(TO_CHAR(") + coluna + QStringLiteral(", ") + LiteralSql(campo.formato)
               + QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')") + u')' + largura;
    case db::FieldType::DateTime:
        return inicio + QStringLiteral("TO_CHAR(") + coluna + QStringLiteral(" , ") + LiteralSql(campo.formato) + u')' + largura;
    case db::FieldType::String:
        return inicio + coluna + largura;
    default:
        // Other column types yield an empty string, not a column.
        return QString();
    }
}

QString FiltraPecasBandas(const QString &texto, db::Query &sql)
{
    QString filtrado = texto;
    // A failure part of the way leaves the text as far as it was built.
    try {
        const db::Field *banda = sql.findField(QStringLiteral("BANDA"));
        if (!banda || sql.isEmpty())
            return filtrado;
        // Moves the caller's cursor; the first row alone decides which filters apply.
        sql.first();
        if (banda->isNull())
            return filtrado;
        // WHERE 1 = 1 lets each filter start with AND.
        filtrado = QStringLiteral("SELECT T.*") + QString(64, u' ') + u'\r' + QStringLiteral("  FROM (") + texto
                   + QStringLiteral(" ) T") + QString(44, u' ') + u'\r' + QStringLiteral(" WHERE 1 = 1 ") + u'\r';
        const QString letra = banda->asString().left(1);
        // Only the first character counts, case-sensitively: "B2" is matched by CARACTER, "12" by
        // NUMERO.
        if (letra == u"A" || letra == u"B")
            filtrado += QStringLiteral(" AND BANDA  IN (SELECT CARACTER FROM NORVA.CLAUSULA_IN WHERE CHAVE = 2) ") + u'\r';
        else
            filtrado += QStringLiteral(" AND BANDA  IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 3) ") + u'\r';
        if (const db::Field *origem = sql.findField(QStringLiteral("ORIGEM")); origem && !origem->isNull())
            filtrado += QStringLiteral(" AND ORIGEM IN (SELECT NUMERO FROM NORVA.CLAUSULA_IN WHERE CHAVE = 1)   ");
    } catch (const std::exception &) {
    }
    return filtrado;
}

QStringList LinhasEtiquetaClassificacao(const db::Query &etiqueta)
{
    QStringList linhas;
    if (etiqueta.fieldCount() == 0)
        return linhas;
    QString linha;
    QString grupo = ChaveColunaLayout(etiqueta.field(0).fieldName());
    for (const db::Field *f : etiqueta.fields()) {
        const QString seu = ChaveColunaLayout(f->fieldName());
        // Only neighbouring columns with equal keys share a line; a group of nulls still yields an
        // empty one.
        if (seu != grupo) {
            linhas << linha.trimmed();
            linha.clear();
            grupo = seu;
        }
        if (!f->isNull())
            linha += f->asString();
    }
    // The last group has no key change after it, so it is added here.
    linhas << linha.trimmed();
    return linhas;
}
