/*
 * Turns the fields of a label layout into an SQL query and its result row into label text.
 * MontaColunaLayout is called once per field and grows a select list, which PreparaConsultaLayout
 * wraps around the data query together with its parameters. The row is then read as separate
 * lines, or as one joined text when a "U" field has set impressaoDll. The column aliases link both
 * halves: they carry the record's order, which groups columns into lines, and the "UNICODE" mark,
 * which tells what to decode. TArquivoEtiqueta reserves the temporary file for the lines and
 * removes it.
 */
#include "ComposicaoLayout.h"

#include "devices/Rotinas.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/db/Query.h"
#include "session/U_NORVA.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// D'OURO becomes 'D''OURO'. The text is copied first because replace changes the string it is
// called on.
QString LiteralSql(const QString &texto)
{
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// A quoted identifier is case-sensitive on the server, so the name has to be the server's own
// spelling; MontaColunaLayout passes serverName for that reason.
QString IdentificadorSql(const QString &nome)
{
    return u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

namespace {

// The server writes numbers with a decimal comma and a dot for groups, whatever the session's settings.
const QString kNumerosNLS = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");

enum class Fonte { Constante, Numero, DataHora, Texto };

} // namespace

QString ExpressaoColunaLayout(const TCampoLayout &campo, db::FieldType tipoColuna, const QString &nomeColuna)
{
    const bool coluna = campo.tipo == u"V" || campo.tipo == u"U";
    Fonte fonte = Fonte::Constante;
    if (coluna) {
        // Decides how the value becomes text: numbers and dates need TO_CHAR with the field's
        // format, strings are used directly. A column of another type returns an empty expression,
        // and MontaColunaLayout then leaves the field out.
        switch (tipoColuna) {
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
            fonte = Fonte::Numero;
            break;
        case db::FieldType::DateTime:
            fonte = Fonte::DataHora;
            break;
        case db::FieldType::String:
            fonte = Fonte::Texto;
            break;
        default:
            return QString();
        }
    }
    const QString valor = coluna ? IdentificadorSql(nomeColuna) : LiteralSql(campo.conteudo);
    const QString formato = LiteralSql(campo.formato);
    const bool fixo = campo.fixo == 1;
    const bool apara = campo.eliminaEspacoVazio == 1;
    const auto rpad = [&](const QString &e) { return QStringLiteral("RPAD(") + e + QStringLiteral(", ") + campo.tamanho + u')'; };
    const auto trim = [](const QString &e) { return QStringLiteral("TRIM(") + e + u')'; };

    QString expressao;
    switch (fonte) {
    case Fonte::Constante:
    case Fonte::Texto:
        // Trimming wins when a field is marked both trimmed and fixed. RPAD also cuts: with width
        // 3, ABCDE becomes ABC.
        expressao = apara ? trim(valor) : fixo ? rpad(valor) : valor;
        break;
    case Fonte::Numero: {
        const QString texto = QStringLiteral("TO_CHAR(") + valor + QStringLiteral(", ") + formato + QStringLiteral(", ")
                              + kNumerosNLS + u')';
        // TO_CHAR puts blanks before a number, so it is trimmed before padding. With format 9999
        // and width 6, 42 comes as "   42" and ends as "42    "; without the trim the blanks would
        // stay on the left.
        expressao = apara ? trim(texto) : fixo ? rpad(trim(texto)) : texto;
        break;
    }
    case Fonte::DataHora: {
        const QString texto = QStringLiteral("TO_CHAR(") + valor + QStringLiteral(", ") + formato + u')';
        expressao = apara ? trim(texto) : fixo ? rpad(texto) : texto;
        break;
    }
    }
    return expressao + QStringLiteral(" AS X") + campo.ordemRegistro
           + (campo.tipo == u"U" ? QStringLiteral("UNICODE") : QString());
}

void MontaColunaLayout(const TCampoLayout &campo, const db::Query &dados, QString &listaSelecao, bool &impressaoDll)
{
    QString expressao;
    if (campo.tipo == u"V" || campo.tipo == u"U") {
        const db::Field &coluna = dados.fieldByName(campo.conteudo);
        expressao = ExpressaoColunaLayout(campo, coluna.dataType(), coluna.serverName());
    } else {
        expressao = ExpressaoColunaLayout(campo, db::FieldType::Unknown, QString());
    }
    // Only ever set to true, so one "U" field decides for the whole layout and the caller must
    // start with false. It is set even if the field's expression turns out empty.
    if (campo.tipo == u"U")
        impressaoDll = true;
    if (expressao.trimmed().isEmpty())
        return;
    // The first expression brings the SELECT, later ones a comma. Call order becomes column order,
    // on which the grouping into lines depends.
    if (listaSelecao.isEmpty())
        listaSelecao = QStringLiteral("SELECT ") + expressao;
    else
        listaSelecao += QStringLiteral(", \r") + expressao;
}

QStringList ConsultaLayout(const QString &listaSelecao, const QString &sqlDados)
{
    if (listaSelecao.isEmpty())
        return {QStringLiteral("SELECT NULL LINHA FROM ("), sqlDados, QStringLiteral(")")};
    return {listaSelecao, QStringLiteral("   FROM ("), sqlDados, QStringLiteral(")")};
}

void PreparaConsultaLayout(db::Query &consulta, const QString &listaSelecao, db::Query &dados)
{
    consulta.setSql(ConsultaLayout(listaSelecao, dados.sqlText()));
    // The select list adds no parameters of its own, so the data query's are copied by name. The
    // type is set after the value, so the original type is the one that remains.
    for (const db::Param &p : dados.params()) {
        db::Param &copia = consulta.paramByName(p.name());
        copia.setValue(p.value());
        copia.setDataType(p.dataType());
    }
}

QString ChaveColunaLayout(const QString &nomeColuna)
{
    const qsizetype traco = nomeColuna.indexOf(u'_');
    return traco < 0 ? nomeColuna : nomeColuna.left(traco);
}

QStringList LinhasEtiquetaLayout(const db::Query &consulta)
{
    QStringList linhas;
    if (consulta.fieldCount() == 0)
        return linhas;
    QString buffer;
    QString chaveAnterior = consulta.field(0).fieldName();
    // Only neighbouring columns are joined. X1, X1_1 and X2 holding A, B and C give the lines AB
    // and C, whereas X1, X2, X1 would give three lines. Trimming applies to the whole line, so
    // padding between columns survives.
    for (const db::Field *f : consulta.fields()) {
        const QString chave = ChaveColunaLayout(f->fieldName());
        if (chave != chaveAnterior) {
            linhas << buffer.trimmed();
            buffer = f->asString();
        } else {
            buffer += f->asString();
        }
        chaveAnterior = chave;
    }
    linhas << buffer.trimmed();
    return linhas;
}

QString TextoEtiquetaLayout(const db::Query &consulta)
{
    QString texto;
    for (const db::Field *f : consulta.fields())
        texto += f->fieldName().contains(QStringLiteral("UNICODE")) ? HexParaTexto(f->asString()) : f->asString();
    return texto;
}

QString PastaEtiquetas()
{
    return PastaDoUsuario(QDir::tempPath(), QStringLiteral("NORVA-") + QString::number(::geteuid()),
                          QStringLiteral("pasta das etiquetas"));
}

TArquivoEtiqueta::TArquivoEtiqueta(const QString &numeroCaixa)
{
    // The folder's name must end with a separator, as the file name is appended directly.
    const QString base = PastaEtiquetas() + QStringLiteral("etiqueta_") + numeroCaixa;
    QString nome = base;
    for (int renomeacoes = 0;; ++renomeacoes) {
        // Exclusive and without following links: whatever already has the name counts as existing.
        const int fd = ::open(QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Recorded before the stream is opened, because Remove needs both to delete the file
            // if that fails.
            m_nome = nome;
            m_existe = true;
            if (!m_saida.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                // The destructor does not run for an object whose constructor throws, so the file
                // is removed here.
                Remove();
                throw core::Exception(m_saida.errorString());
            }
            return;
        }
        // Another name would not cure other errors, such as missing rights or a full disk, so they
        // are raised at once.
        if (errno != EEXIST)
            throw core::Exception(QStringLiteral("Não foi possível criar o arquivo da etiqueta %1: %2").arg(nome, qt_error_string(errno)));
        if (renomeacoes == 11)
            core::Abort();
        nome = base + core::FormatDateTime(QStringLiteral("DDMMYY_HH_NN_SS"), core::TDateTime::now());
    }
}

TArquivoEtiqueta::~TArquivoEtiqueta()
{
    Remove();
}

void TArquivoEtiqueta::Remove()
{
    // Closing first writes out buffered lines and releases the descriptor. Clearing m_existe keeps
    // the destructor, after an explicit Remove, from deleting a newer file of the same name.
    m_saida.close();
    if (m_existe)
        ::unlink(QFile::encodeName(m_nome).constData());
    m_existe = false;
}
