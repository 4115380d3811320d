/*
 * Gives the screens one-call access to the server's clock, company, sequences and settings, plus
 * some text helpers. The database routines open a query of their own on the shared connection, so
 * they keep no state here between calls, and what they change stays on the server: the IN-list
 * rows, the sequences and the session parameters. Errors pass to the caller, except that
 * LogotipoEmpresa logs them and ProximoSequencial rewords them. The IN-list routines work as a
 * pair, clearing a key and then filling it.
 */
#include "U_NORVA.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <unistd.h>

namespace {

const QString kDataBase = QStringLiteral("Data_Base");

// Gives 0 to 15 ('b' gives 11), or -1 for another character, which HexParaTexto takes as the end
// of the data.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

core::TDateTime DataHoraServidor()
{
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

core::Variant EmpresaAtual()
{
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("select NORVA.PKG_NORVA.Get_Empresa EMPRESA from dual"));
    q.open();
    return core::Variant(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

QString NomeEmpresa(double codigoEmpresa)
{
    // Zero and negative codes mean all companies, so no query is needed.
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from NORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    q.open();
    return q.fieldByName(QStringLiteral("NOME")).asString().toUpper();
}

std::unique_ptr<QImage> LogotipoEmpresa()
{
    try {
        db::Query q(kDataBase);
        q.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM NORVA_FIS.EMPRESA"),
                             QStringLiteral(" WHERE CODIGO_EMPRESA = NORVA.PKG_NORVA.GET_EMPRESA")});
        q.open();
        // No row, an empty logo and a picture that Qt cannot decode are ordinary results: they
        // give nothing and leave no log entry, unlike an exception.
        if (q.isEmpty() || q.fieldByName(QStringLiteral("LOGOTIPO")).isNull())
            return nullptr;
        auto image = std::make_unique<QImage>();
        if (!image->loadFromData(q.fieldByName(QStringLiteral("LOGOTIPO")).asBytes()))
            return nullptr;
        return image;
    } catch (...) {
        core::logIgnoredError("Reading the company's logo");
        return nullptr;
    }
}

QString UsuarioBanco()
{
    db::Query q(kDataBase);
    // The alias is quoted because USER is a reserved word.
    q.setSql(QStringLiteral("SELECT USER \"USER\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

// Table, field, key name and condition become part of the statement's text; only valorChave is
// bound. With T, NOME, COD and the condition ATIVO = 1 it runs SELECT NOME FROM T WHERE COD = :1
// AND (ATIVO = 1). The parentheses keep an OR inside the condition from undoing the key test.
core::Variant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave,
                         const core::Variant &valorChave, const QString &condicao)
{
    db::Query q(kDataBase);
    QStringList sql{QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ")
                    + campoChave + QStringLiteral(" = :1")};
    if (!condicao.isEmpty())
        sql << QStringLiteral("AND (") + condicao + u')';
    q.setSql(sql);
    // Bound as text: the server converts it for the comparison.
    q.paramByName(QStringLiteral("1")).setAsString(valorChave.toString());
    q.open();
    // No match gives a null value and not an error. When several rows match, the first one fetched
    // is used.
    if (q.isEmpty())
        return core::Variant::null();
    return q.field(0).value();
}

core::Variant ValorConfiguracao(const QString &campo)
{
    // The name becomes part of the statement, so it must be a plain column name.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    if (!plainName.match(campo).hasMatch())
        throw core::Exception(QStringLiteral("Nome de coluna de configuração inválido: ") + campo);
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM NORVA.CONFIG_NORVA"));
    q.open();
    if (q.isEmpty())
        return core::Variant::null();
    return q.fieldByName(campo).value();
}

double ProximoSequencial(const QString &nome)
{
    const QString name = nome.trimmed();
    try {
        // One schema prefix is allowed: NORVA.SEQ_A passes, A.B.C does not.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
        if (!plainName.match(name).hasMatch())
            throw core::Exception(name);
        db::Query q(kDataBase);
        // NEXTVAL advances the sequence for good, so a number that the caller then drops leaves a
        // gap.
        q.setSql(QStringLiteral("SELECT ") + name + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.open();
        return q.fieldByName(QStringLiteral("SEQUENCIAL")).asFloat();
    } catch (const db::EDatabaseError &e) {
        // A server that went away is not a sequence that does not exist: the screens make the session
        // again and ask for the operation again.
        if (e.connectionLost())
            throw;
        throw core::Exception(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    } catch (const std::exception &) {
        throw core::Exception(QStringLiteral("Sequence ") + name + QStringLiteral(" não existe!"));
    }
}

// Tells whether the current record holds changes. While editing, values are compared as text, so
// retyping the same value is no change. A new record has no old values to compare with, so one
// filled field is enough, even if a default filled it. Blobs answer through their modified flag,
// which avoids comparing their contents.
bool RegistroAlterado(db::Query *query)
{
    if (!query || !query->active() || query->isEmpty())
        return false;
    for (const db::Field *field : query->fields()) {
        if (field->isBlob()) {
            if (field->modified())
                return true;
        } else if (query->state() == db::DataSetState::Edit) {
            if (field->newValue().toString() != field->oldValue().toString())
                return true;
        } else if (query->state() == db::DataSetState::Insert) {
            if (!field->isNull())
                return true;
        }
    }
    return false;
}

// Empties the list kept under this key. InsereClausulaIn only adds rows, so a key used again
// without this call would still hold its earlier values.
void LimpaClausulaIn(int chave)
{
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("DELETE NORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setAsInteger(chave);
    q.execSql();
}

void InsereClausulaIn(int chave, const core::Variant &valor)
{
    using core::VarType;
    QString coluna;
    // The value's type picks the column: the integer 5 goes to NUMERO, the text "5" to CARACTER.
    // The query that reads the list must use the same column. Each text also closes the column
    // list's parenthesis.
    switch (valor.type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
        coluna = QStringLiteral("NUMERO ) ");
        break;
    case VarType::Date:
        coluna = QStringLiteral("DATA )");
        break;
    case VarType::String:
    case VarType::UString:
        coluna = QStringLiteral("CARACTER ) ");
        break;
    // Other types, a null value among them, are refused before a statement is run.
    default:
        throw core::Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query q(kDataBase);
    q.setSql(QStringList{QStringLiteral("INSERT INTO NORVA.CLAUSULA_IN ( CHAVE , ") + coluna,
                         QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    // The value keeps its own type: this server reads no regional number or date formats.
    q.paramByName(QStringLiteral("DADOS")).setValue(valor);
    q.execSql();
}

QString SubstituiTexto(const QString &texto, const QString &procurado, const QString &novo)
{
    // An empty search text would be found at every position without moving forward, and the loop
    // would never end.
    if (procurado.isEmpty())
        return texto;
    QString resultado;
    qsizetype from = 0;
    // The search goes on after the replaced part, so novo may contain procurado without being
    // replaced again, and matches do not overlap: "aa" to "b" turns "aaa" into "ba".
    for (qsizetype at = texto.indexOf(procurado, from); at >= 0; at = texto.indexOf(procurado, from)) {
        resultado += QStringView(texto).mid(from, at - from);
        resultado += novo;
        from = at + procurado.size();
    }
    resultado += QStringView(texto).mid(from);
    return resultado;
}

// Works line by line, so a text that runs over a line break is not found.
void SubstituiTextoSQL(db::Query *query, const QString &procurado, const QString &novo)
{
    QStringList lines = query->sql();
    for (QString &line : lines)
        line = SubstituiTexto(line, procurado, novo);
    query->setSql(lines);
}

QString NomeEstacao()
{
    const QString cliente = QString::fromLocal8Bit(qgetenv("ClientName"));
    const QString aparado = cliente.trimmed();
    QString nome = cliente;
    // Blank names, names under four characters and these fixed texts do not identify a
    // workstation. The comparison is made before the change to capitals, so the case must match.
    if (aparado.isEmpty() || aparado == QLatin1String("Console") || aparado == QLatin1String("MS Sans Serif")
        || aparado.size() < 4 || cliente.contains(u'?') || cliente.contains(QChar(0x00FF))) {
        // The computer's own name, at most 15 characters as the workstation keeps it.
        char buffer[256] = {};
        ::gethostname(buffer, sizeof buffer - 1);
        // The buffer starts zeroed and its last byte is kept from gethostname, so the text is
        // terminated even when a long name is cut.
        nome = QString::fromLocal8Bit(buffer).left(15);
    }
    return nome.toUpper();
}

// Unlike its neighbours, it runs on the database that the caller names.
void RegistraUsoLayout(const QString &databaseName, double idLayoutExp)
{
    db::Query q(databaseName);
    q.setSql(QStringList{QStringLiteral(" begin "),
                         QStringLiteral("   norva_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); "),
                         QStringLiteral(" end; ")});
    q.paramByName(QStringLiteral("ID_LAYOUT_EXP")).setAsFloat(idLayoutExp);
    q.execSql();
}

// Reads pairs of hex digits as bytes, then pairs of bytes as UTF-16 characters, low byte first:
// "41004200" gives the bytes 41 00 42 00 and the text "AB".
QString HexParaTexto(const QString &hex)
{
    // The division drops an odd last digit.
    const qsizetype bytes = hex.size() / 2;
    QByteArray data(bytes, '\0');
    for (qsizetype i = 0; i < bytes; ++i) {
        const int high = hexDigit(hex[i * 2]);
        const int low = hexDigit(hex[i * 2 + 1]);
        const int value = high < 0 || low < 0 ? -1 : high * 16 + low;
        if (value < 0) {
            // Conversion stops at the first pair that is not hexadecimal.
            data.truncate(i);
            break;
        }
        data[i] = char(value);
    }
    QString text;
    // A last byte without a partner is dropped. The quint8 casts keep a byte such as E9 from being
    // sign-extended, which would give FFE9 where 00E9 is meant.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        text += QChar(char16_t(quint8(data[i]) | (quint8(data[i + 1]) << 8)));
    return text;
}

// Both values are worked out before the call, unlike with the ?: operator, so neither may depend
// on the condition to be valid.
core::Variant Iif(const core::Variant &condicao, const core::Variant &verdadeiro, const core::Variant &falso)
{
    return condicao.toBool() ? verdadeiro : falso;
}

// Hands over the parameters once: the rows are deleted after reading, so a second call returns
// only what was written since. A row named *BDE*X with the value Y becomes the line X=Y. In LIKE
// the asterisks are plain characters and only % is a wildcard.
QString ParametrosSessaoBDE()
{
    db::Query q(kDataBase);
    q.setSql(QStringLiteral("select * from norva.norva_session where name like '*BDE*%' order by n_value"));
    q.open();
    QString lines;
    for (q.first(); !q.eof(); q.next())
        lines += q.fieldByName(QStringLiteral("name")).asString().remove(QStringLiteral("*BDE*")) + u'='
                 + q.fieldByName(QStringLiteral("c_value")).asString() + u'\n';
    q.close();
    q.setSql(QStringLiteral("delete norva.norva_session where name like '*BDE*%'"));
    q.execSql();
    return lines;
}
