// Feeds the SQL translator any text, as a layout row of the database may hold one, and checks what
// holds of every translation: it ends without an error; it is the same every time and through the
// statement cache; a text with no Oracle form goes out as written; and what the text binds, quotes
// (an empty text aside, Oracle's null) and names reaches the server (a typed password aside, which leaves the text for a parameter).
#include "platform/db/OracleDialect.h"
#include "platform/db/Params.h"
#include "platform/db/SqlScanner.h"
#include "platform/db/Statement.h"

// The system's package names change the translation; the fuzzer registers them as the library does.
#include "session/NomesSistema.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "fuzz_sql: %s\n--- text ---\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

bool oneOf(QStringView word, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (word.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// What a text holds, read with the scanner the translator reads it with.
struct Reading
{
    QString firstWord;            // the first word, when nothing but blanks and comments comes before it
    bool renderedForms = false;   // a word that a rule of the expressions rewrites
    bool structuralForms = false; // (+), FROM (subquery), DELETE
    bool emptyTexts = false;      // '', Oracle's null, which may go out as NULL
    QHash<QString, int> words;    // outside comments, as written
    QStringList strings;
    QStringList parameters;
    bool unclosed = false;        // a quoted text, quoted name or comment runs to the end unclosed
};

// Whether the string or quoted name of the span ends with its closing quote.
bool closedQuote(QStringView piece)
{
    const QChar quote = piece.front();
    for (qsizetype i = 1; i < piece.size(); ++i) {
        if (piece[i] != quote)
            continue;
        if (i + 1 < piece.size() && piece[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1 == piece.size();
    }
    return false;
}

Reading read(const QString &text)
{
    Reading r;
    bool first = true;
    bool afterOpening = false;  // the last significant span was "("
    for (const db::SqlSpan &span : db::SqlSpans(text)) {
        const QStringView piece = QStringView(text).mid(span.from, span.to - span.from);
        if (span.kind == db::SqlSpan::Comment && piece.startsWith(u"/*") && (piece.size() < 4 || !piece.endsWith(u"*/")))
            r.unclosed = true;
        if ((span.kind == db::SqlSpan::String || span.kind == db::SqlSpan::QuotedName) && !closedQuote(piece))
            r.unclosed = true;
        if (span.kind == db::SqlSpan::Space || span.kind == db::SqlSpan::Comment)
            continue;
        if (span.kind == db::SqlSpan::Word) {
            if (first)
                r.firstWord = piece.toString();
            ++r.words[piece.toString()];
            if (oneOf(piece, {"nvl", "nvl2", "decode", "to_char", "sysdate", "user", "sql", "nextval", "currval",
                              "set_nls_parameters"})
                || piece.startsWith(QLatin1StringView("pkg_"), Qt::CaseInsensitive))
                r.renderedForms = true;
            if (oneOf(piece, {"delete"}) || (afterOpening && oneOf(piece, {"select", "with"})))
                r.structuralForms = true;
        } else if (span.kind == db::SqlSpan::OuterJoin) {
            r.structuralForms = true;
        } else if (span.kind == db::SqlSpan::String && piece == u"''") {
            r.emptyTexts = true;
        } else if (span.kind == db::SqlSpan::String) {
            r.strings << piece.toString();
        } else if (span.kind == db::SqlSpan::Parameter) {
            r.parameters << piece.mid(1).toString();
        }
        first = false;
        afterOpening = span.kind == db::SqlSpan::Punctuation && piece == u"(";
    }
    return r;
}

bool same(const db::Translation &a, const db::Translation &b)
{
    return a.sql == b.sql && a.setup == b.setup && a.setupKey == b.setupKey && a.procedureParams == b.procedureParams
           && a.outputParams == b.outputParams && a.boundValues == b.boundValues;
}

bool containsName(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RegistraNomesSistema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    db::Translation tr;
    try {
        tr = db::translateOracle(text);
        if (!same(db::translateOracle(text), tr))
            fail("two translations of the text differ", text);
        const std::shared_ptr<const db::StatementText> statement = db::statementText(text);
        if (!same(statement->translation, tr))
            fail("the statement cache holds another translation", text);
        if (tr.boundValues.isEmpty() && db::statementText(text) != statement)
            fail("the text was translated again instead of found in the cache", text);
    } catch (...) {
        fail("the translation raised", text);
    }

    const Reading in = read(text);
    const bool block = oneOf(in.firstWord, {"begin", "declare", "set"});
    if (!block && !in.renderedForms && !in.structuralForms && !in.emptyTexts
        && (tr.sql != text || !tr.setup.isEmpty() || !tr.boundValues.isEmpty()))
        fail("a text without Oracle forms was changed", text);

    // A typed password is taken out of the text whole, whatever it holds. A text with a quote or a
    // comment left open is refused by the server whatever the rewrites do with it.
    if (!tr.boundValues.isEmpty() || in.unclosed)
        return 0;
    const QString sent = tr.sql + u'\n' + tr.setup.join(u'\n');
    const QStringList sentParameters = db::parameterNames(tr.sql);
    for (const QString &name : in.parameters)
        if (!containsName(sentParameters, name))
            fail("a parameter of the text is not a parameter of the statement sent", text);
    for (const QString &string : in.strings)
        if (!sent.contains(string))
            fail("a quoted text did not reach the statement as written", text);

    // The joins, aliases and DELETE FROM move and add words but drop none, an AND between conditions
    // aside, and never put a word into a comment.
    if (!block && !in.renderedForms) {
        const Reading out = read(tr.sql);
        for (auto it = in.words.cbegin(); it != in.words.cend(); ++it)
            if (!oneOf(it.key(), {"and"}) && out.words.value(it.key()) < it.value())
                fail("a word of the text is missing from the statement sent", text);
    }
    return 0;
}
