#include "OracleDialect.h"
#include "SqlScanner.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace db {

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens

// The scanner's kinds, and one of the translation's own.
enum class Tok {
    // The values equal the scanner's own, which lets tokenize cast a span's kind directly. Raw
    // takes the value after Punct, so a scanner kind with that number would be mistaken for text
    // made by a rule.
    Space = SqlSpan::Space,
    Comment = SqlSpan::Comment,
    String = SqlSpan::String,
    QIdent = SqlSpan::QuotedName,
    Ident = SqlSpan::Word,
    Number = SqlSpan::Number,
    Param = SqlSpan::Parameter,
    Colon2 = SqlSpan::LiteralColon,
    Outer = SqlSpan::OuterJoin,
    Punct = SqlSpan::Punctuation,
    Raw      // text made by a rule, written as it is
};

// The text is kept as written, including a parameter's leading mark and the quotes of a quoted
// name. Code that needs the bare name strips them itself, and setRole adds up the lengths to find
// a position in the source.
struct Token
{
    Tok type;
    QString text;
};

using Tokens = std::vector<Token>;

Tokens tokenize(const QString &s)
{
    Tokens out;
    out.reserve(size_t(s.size() / 3));
    for (const SqlSpan &span : SqlSpans(s))
        out.push_back({Tok(span.kind), s.mid(span.from, span.to - span.from)});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Helpers over tokens

bool isSkippable(const Token &t)
{
    return t.type == Tok::Space || t.type == Tok::Comment;
}

// A quoted name never matches, so a column written as "FROM" in double quotes is not taken for the
// keyword.
bool isWord(const Token &t, QLatin1StringView word)
{
    return t.type == Tok::Ident && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

// Raw tokens do not match either, so parentheses inside text made by a rule are invisible to
// matching() and depths(). A rule whose parentheses must be seen later, such as the "()" added to
// a bare call in a block, has to push them as Punct tokens.
bool isPunct(const Token &t, char c)
{
    return t.type == Tok::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c);
}

// Index of the next token that is not space or comment, or `end`.
size_t nextSig(const Tokens &v, size_t i, size_t end)
{
    while (i < end && isSkippable(v[i]))
        ++i;
    return i;
}

// Index of the previous significant token before i, or SIZE_MAX.
size_t prevSig(const Tokens &v, size_t i)
{
    // The search starts below i, so prevSig(v, v.size()) gives the last significant token of the
    // statement.
    while (i > 0) {
        --i;
        if (!isSkippable(v[i]))
            return i;
    }
    return SIZE_MAX;
}

// Index of the ")" that closes the "(" at i, or SIZE_MAX.
size_t matching(const Tokens &v, size_t i, size_t end)
{
    // i must point at the "(" itself, which raises the depth to 1. In "f(a, (b))" the parentheses
    // give 1, 2, 1, 0, and the one that reaches 0 is the partner.
    int depth = 0;
    for (size_t k = i; k < end; ++k) {
        if (isPunct(v[k], '('))
            ++depth;
        else if (isPunct(v[k], ')') && --depth == 0)
            return k;
    }
    return SIZE_MAX;
}

// Both parentheses of a pair get the depth of the text around them, because ")" lowers the count
// before it is recorded and "(" raises it afterwards. For "a (b) c" the significant tokens get 0,
// 0, 1, 0, 0, so a subquery's content lies one level below the query that holds it.
std::vector<int> depths(const Tokens &v)
{
    std::vector<int> d(v.size());
    int depth = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        if (isPunct(v[k], ')'))
            --depth;
        d[k] = depth;
        if (isPunct(v[k], '('))
            ++depth;
    }
    return d;
}

// A dotted name starting at i: the indices of its parts (identifiers or quoted names).
std::vector<size_t> dottedName(const Tokens &v, size_t i, size_t end)
{
    // The dots must touch the names: "a.b.c" at i gives i, i + 2 and i + 4, while "a . b" gives
    // the first part alone.
    std::vector<size_t> parts;
    if (i >= end || (v[i].type != Tok::Ident && v[i].type != Tok::QIdent))
        return parts;
    parts.push_back(i);
    while (i + 2 < end && isPunct(v[i + 1], '.') && (v[i + 2].type == Tok::Ident || v[i + 2].type == Tok::QIdent)) {
        i += 2;
        parts.push_back(i);
    }
    return parts;
}

bool precededByDot(const Tokens &v, size_t i)
{
    return i > 0 && isPunct(v[i - 1], '.');
}

QString join(const Tokens &v, size_t from, size_t to)
{
    QString s;
    for (size_t k = from; k < to; ++k)
        s += v[k].text;
    return s;
}

Token raw(const QString &text)
{
    return {Tok::Raw, text};
}

bool oneOf(const Token &t, std::initializer_list<const char *> words)
{
    if (t.type != Tok::Ident)
        return false;
    for (const char *w : words)
        if (t.text.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// The server's own names

// The registered names, in lower case. A registration makes a new catalogue and never changes one
// in place, so translations on other threads read the current one without a lock.
struct Catalog
{
    QStringList packagePrefixes;
    QSet<QString> parameterless;
    QSet<QString> variables;
};

struct CatalogStore
{
    // Serialises registrations only; readers go through `current` and never take it.
    std::mutex mutex;
    // Every catalogue made, kept as long as the library: a translation may still be reading an old one.
    std::vector<std::unique_ptr<const Catalog>> versions;
    std::atomic<const Catalog *> current;
    std::atomic<quint64> version{0};  // counts the changes, for caches of translations

    CatalogStore()
    {
        // An empty catalogue is installed at once, so `current` is never null and catalog() can
        // dereference it without a test.
        versions.push_back(std::make_unique<const Catalog>());
        current.store(versions.back().get());
    }
};

CatalogStore &catalogStore()
{
    // Built on first use, so a registration that runs during the static initialisation of another
    // source file still finds a finished store.
    static CatalogStore store;
    return store;
}

const Catalog &catalog()
{
    // The acquire pairs with the release in registerPackageCatalog: a thread that sees the new
    // pointer also sees the filled sets behind it.
    return *catalogStore().current.load(std::memory_order_acquire);
}

// Routines that the system calls without parentheses: "package.routine" (the owner is dropped) or
// "owner.routine".
bool isParameterless(const QString &lowerName)
{
    return catalog().parameterless.contains(lowerName);
}

// Package variables live on the server as custom settings named "package.variable".
bool isPackageVariable(const QString &lowerName)
{
    return catalog().variables.contains(lowerName);
}

// The match is by prefix, not by whole name: with "pkg_" registered, "PKG_Sales" counts as a
// package. A quoted name never does.
bool isPackage(const Token &t)
{
    if (t.type != Tok::Ident)
        return false;
    for (const QString &prefix : catalog().packagePrefixes)
        if (t.text.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

// "package.member" of a dotted name whose next-to-last part is a package, else empty.
QString packageMember(const Tokens &v, const std::vector<size_t> &parts)
{
    // With the prefix "pkg_", both "pkg_x.run" and "owner.pkg_x.run" give "pkg_x.run", and the
    // owner is dropped. The case stays as typed, so callers lower it before they look it up in the
    // catalogue.
    const size_t n = parts.size();
    if ((n != 2 && n != 3) || !isPackage(v[parts[n - 2]]) || v[parts[n - 1]].type != Tok::Ident)
        return {};
    if (n == 3 && v[parts[0]].type != Tok::Ident)
        return {};
    return v[parts[n - 2]].text + u'.' + v[parts[n - 1]].text;
}

// ---------------------------------------------------------------------------------------------
// Rendering: the expression forms

struct RenderContext
{
    bool body = false; // inside a procedure body: parameters are arguments, "::" is ":"
};

QString render(const Tokens &v, size_t from, size_t to, const RenderContext &ctx);

// The arguments of the call whose "(" is at open and ")" at close.
std::vector<std::pair<size_t, size_t>> arguments(const Tokens &v, size_t open, size_t close)
{
    // Only commas outside inner parentheses split: "nvl(f(a, b), c)" has two arguments, "f(a, b)"
    // and " c". The ranges keep their white space, and empty parentheses give one empty range, so
    // the result always has at least one entry.
    std::vector<std::pair<size_t, size_t>> args;
    int depth = 0;
    size_t start = open + 1;
    for (size_t k = open + 1; k < close; ++k) {
        if (isPunct(v[k], '('))
            ++depth;
        else if (isPunct(v[k], ')'))
            --depth;
        else if (depth == 0 && isPunct(v[k], ',')) {
            args.emplace_back(start, k);
            start = k + 1;
        }
    }
    args.emplace_back(start, close);
    return args;
}

// An operand that needs no parentheses before "IS": names, literals, parameters and calls.
bool isSimpleOperand(const Tokens &v, size_t from, size_t to)
{
    // "t.a" and "f(x + 1)" pass, since the content of a call is skipped as a whole; "a + b" fails
    // at the "+" and "a or b" at the word. A call with a space before its "(" is not recognised
    // and merely gets parentheses it could do without.
    for (size_t k = from; k < to; ++k) {
        const Token &t = v[k];
        if (isSkippable(t) || t.type == Tok::String || t.type == Tok::QIdent || t.type == Tok::Number
            || t.type == Tok::Param || isPunct(t, '.'))
            continue;
        if (t.type == Tok::Ident && !oneOf(t, {"and", "or", "not", "is", "between", "like", "in"}))
            continue;
        if (isPunct(t, '(') && k > from && (v[k - 1].type == Tok::Ident || v[k - 1].type == Tok::QIdent)) {
            const size_t close = matching(v, k, to);
            if (close == SIZE_MAX)
                return false;
            k = close;
            continue;
        }
        return false;
    }
    return true;
}

// The third argument of TO_CHAR that sets the numeric characters: a literal naming
// NLS_NUMERIC_CHARACTERS, or a value only the server knows (a parameter, an expression).
bool isNumericNlsArgument(const Tokens &v, std::pair<size_t, size_t> arg)
{
    // A literal followed by something else, such as a concatenation, counts as an expression and
    // gives true. For a lone literal, mid(1) drops the opening quote before the setting's name is
    // compared.
    const size_t first = nextSig(v, arg.first, arg.second);
    if (first >= arg.second)
        return false;
    if (v[first].type != Tok::String || nextSig(v, first + 1, arg.second) < arg.second)
        return true;
    return v[first].text.mid(1).trimmed().startsWith(QLatin1String("NLS_NUMERIC_CHARACTERS"), Qt::CaseInsensitive);
}

// An argument of a rewritten call, its blanks trimmed; one that ends in a line comment keeps a line end,
// so that what the rewrite writes after it is not commented out.
QString argument(const Tokens &v, std::pair<size_t, size_t> arg, const RenderContext &ctx)
{
    const QString text = render(v, arg.first, arg.second, ctx).trimmed();
    size_t last = arg.second;
    while (last > arg.first && v[last - 1].type == Tok::Space)
        --last;
    const bool lineComment = last > arg.first && v[last - 1].type == Tok::Comment && v[last - 1].text.startsWith(QLatin1String("--"));
    return lineComment ? text + u'\n' : text;
}

QString operand(const Tokens &v, std::pair<size_t, size_t> arg, const RenderContext &ctx)
{
    const QString text = argument(v, arg, ctx);
    return isSimpleOperand(v, arg.first, arg.second) ? text : u'(' + text + u')';
}

QString renderDotted(const Tokens &v, const std::vector<size_t> &parts, bool called)
{
    const size_t n = parts.size();
    const QString whole = join(v, parts.front(), parts.back() + 1);
    // A name with a quoted part is returned unchanged, so the rules below see plain identifiers
    // only.
    for (size_t p : parts)
        if (v[p].type != Tok::Ident)
            return whole;
    const QString last = v[parts.back()].text;
    // Sequences come before the package rules, and the sequence name moves into a literal:
    // "owner.seq.NEXTVAL" becomes "nextval('owner.seq')".
    if (n >= 2 && !called
        && (last.compare(QLatin1String("nextval"), Qt::CaseInsensitive) == 0
            || last.compare(QLatin1String("currval"), Qt::CaseInsensitive) == 0))
        return last.toLower() + QLatin1String("('") + join(v, parts.front(), parts[n - 2] + 1) + QLatin1String("')");
    const QString member = packageMember(v, parts);
    if (!member.isEmpty()) {
        // A variable that is read becomes current_setting('pkg_x.total', true), where true yields
        // null instead of an error while the setting does not exist. Variables are looked up
        // before parameterless routines, so a name registered as both is read as a variable.
        const QString lower = member.toLower();
        if (!called && isPackageVariable(lower))
            return QLatin1String("current_setting('") + lower + QLatin1String("', true)");
        return (!called && isParameterless(lower)) ? member + QLatin1String("()") : member;
    }
    // Covers the names registered as "owner.routine", whose first part is not a package and which
    // packageMember therefore rejects.
    if (n == 2 && !called && isParameterless(whole.toLower()))
        return whole + QLatin1String("()");
    return whole;
}

// Oracle's empty text is its null: '' written in a statement computes as NULL there (NVL over it,
// LENGTH of it, a label field padded from it). A prefixed or typed literal (E'', DATE '') and an
// ESCAPE character are PostgreSQL's or a syntax of their own and stay as written.
bool isEmptyText(const Tokens &v, size_t i)
{
    if (v[i].text != QLatin1String("''"))
        return false;
    if (i > 0 && (v[i - 1].type == Tok::Ident || v[i - 1].type == Tok::QIdent || v[i - 1].type == Tok::Number
                  || isPunct(v[i - 1], '&')))
        return false;
    const size_t before = prevSig(v, i);
    return before == SIZE_MAX || !oneOf(v[before], {"date", "timestamp", "time", "interval", "escape"});
}

QString render(const Tokens &v, size_t from, size_t to, const RenderContext &ctx)
{
    QString out;
    for (size_t i = from; i < to; ++i) {
        const Token &t = v[i];
        switch (t.type) {
        case Tok::String:
            if (!isEmptyText(v, i)) {
                out += t.text;
                continue;
            }
            // A parameter or word written against the quotes stays apart from the NULL.
            if (i > from && (v[i - 1].type == Tok::Param || v[i - 1].type == Tok::Colon2))
                out += u' ';
            out += QLatin1String("NULL");
            if (i + 1 < to && !v[i + 1].text.isEmpty() && isNameChar(v[i + 1].text.front()))
                out += u' ';
            continue;
        case Tok::Param:
            out += ctx.body ? QLatin1String("p_") + t.text.mid(1).toLower() : t.text;
            continue;
        case Tok::Colon2:
            out += ctx.body ? QStringLiteral(":") : t.text;
            continue;
        case Tok::Ident:
        case Tok::QIdent:
            break;
        default:
            out += t.text;
            continue;
        }
        if (precededByDot(v, i) || t.type == Tok::QIdent) {
            out += t.text;
            continue;
        }
        const std::vector<size_t> parts = dottedName(v, i, to);
        const size_t after = nextSig(v, parts.back() + 1, to);
        const bool called = after < to && isPunct(v[after], '(');
        if (parts.size() > 1) {
            out += renderDotted(v, parts, called);
            i = parts.back();
            continue;
        }
        if (ctx.body && isWord(t, QLatin1StringView("sql")) && i + 2 < to && isPunct(v[i + 1], '%')
            && v[i + 2].type == Tok::Ident) {
            const QString attr = v[i + 2].text.toLower();
            const QString replacement = attr == QLatin1String("notfound") ? QStringLiteral("NOT FOUND")
                                        : attr == QLatin1String("found")  ? QStringLiteral("FOUND")
                                        : attr == QLatin1String("rowcount") ? QStringLiteral("sql_rowcount_")
                                        : attr == QLatin1String("isopen") ? QStringLiteral("false")
                                                                          : QString();
            if (!replacement.isEmpty()) {
                out += replacement;
                i += 2;
                continue;
            }
        }
        if (called && (isWord(t, QLatin1StringView("nvl")) || isWord(t, QLatin1StringView("nvl2"))
                       || isWord(t, QLatin1StringView("decode")))) {
            const size_t close = matching(v, after, to);
            if (close != SIZE_MAX) {
                const auto args = arguments(v, after, close);
                if (isWord(t, QLatin1StringView("nvl"))) {
                    out += QLatin1String("COALESCE(") + render(v, after + 1, close, ctx) + u')';
                    i = close;
                    continue;
                }
                if (isWord(t, QLatin1StringView("nvl2")) && args.size() == 3) {
                    out += QLatin1String("CASE WHEN ") + operand(v, args[0], ctx) + QLatin1String(" IS NOT NULL THEN ")
                           + argument(v, args[1], ctx) + QLatin1String(" ELSE ")
                           + argument(v, args[2], ctx) + QLatin1String(" END");
                    i = close;
                    continue;
                }
                if (isWord(t, QLatin1StringView("decode")) && args.size() >= 3) {
                    const QString subject = operand(v, args[0], ctx);
                    QString text = QStringLiteral("CASE");
                    size_t k = 1;
                    for (; k + 1 < args.size(); k += 2)
                        text += QLatin1String(" WHEN ") + subject + QLatin1String(" IS NOT DISTINCT FROM ")
                                + operand(v, args[k], ctx) + QLatin1String(" THEN ")
                                + argument(v, args[k + 1], ctx);
                    if (k < args.size())
                        text += QLatin1String(" ELSE ") + argument(v, args[k], ctx);
                    out += text + QLatin1String(" END");
                    i = close;
                    continue;
                }
            }
        }
        // TO_CHAR(number, format, nls): PostgreSQL has no third argument and its D and G follow the
        // server's lc_numeric, so the compatibility function applies the NLS numeric characters instead.
        // A literal naming another NLS setting (NLS_DATE_LANGUAGE of a date) is left as it is.
        if (called && isWord(t, QLatin1StringView("to_char"))) {
            const size_t close = matching(v, after, to);
            if (close != SIZE_MAX) {
                const auto args = arguments(v, after, close);
                if (args.size() == 3 && isNumericNlsArgument(v, args[2])) {
                    out += QLatin1String("compat.to_char_nls(") + argument(v, args[0], ctx)
                           + QLatin1String(", ") + argument(v, args[1], ctx)
                           + QLatin1String(", ") + argument(v, args[2], ctx) + u')';
                    i = close;
                    continue;
                }
            }
        }
        if (!called && isWord(t, QLatin1StringView("sysdate"))) {
            out += QLatin1String("LOCALTIMESTAMP(0)");
            continue;
        }
        if (isWord(t, QLatin1StringView("user"))) {
            const size_t before = prevSig(v, i);
            if (before == SIZE_MAX || !isWord(v[before], QLatin1StringView("as"))) {
                out += QLatin1String("SESSION_USER");
                continue;
            }
        }
        out += t.text;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Structural passes

bool isClauseWord(const Token &t)
{
    // The list serves twice: to find the clause that a comma belongs to, and to tell a keyword
    // from an alias. A keyword missing here would pass for the alias of the subquery in front of
    // it.
    return oneOf(t, {"where", "group", "order", "having", "union", "intersect", "minus", "except", "connect",
                     "start", "join", "left", "right", "inner", "full", "cross", "natural", "on", "using", "for",
                     "window", "limit", "offset", "fetch", "into", "returning", "select", "from", "set", "values"});
}

// FROM (subquery) without an alias gets one: the server insists on it.
void aliasSubqueries(Tokens &v)
{
    int counter = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!isPunct(v[i], '('))
            continue;
        const size_t first = nextSig(v, i + 1, v.size());
        if (first >= v.size() || !(isWord(v[first], QLatin1StringView("select")) || isWord(v[first], QLatin1StringView("with"))))
            continue;
        const size_t before = prevSig(v, i);
        if (before == SIZE_MAX)
            continue;
        bool inFrom = isWord(v[before], QLatin1StringView("from")) || isWord(v[before], QLatin1StringView("join"));
        if (!inFrom && isPunct(v[before], ',')) {
            // A comma of a FROM list: the nearest clause word at this level is FROM.
            int depth = 0;
            for (size_t k = before; k-- > 0;) {
                if (isPunct(v[k], ')'))
                    ++depth;
                else if (isPunct(v[k], '(')) {
                    if (depth-- == 0)
                        break;
                } else if (depth == 0 && isClauseWord(v[k])) {
                    inFrom = isWord(v[k], QLatin1StringView("from")) || isWord(v[k], QLatin1StringView("join"));
                    break;
                }
            }
        }
        if (!inFrom)
            continue;
        const size_t close = matching(v, i, v.size());
        if (close == SIZE_MAX)
            return;
        const size_t next = nextSig(v, close + 1, v.size());
        const bool hasAlias = next < v.size()
                              && (v[next].type == Tok::QIdent || (v[next].type == Tok::Ident && !isClauseWord(v[next])));
        // The next clause may be written against the ")": the alias keeps a blank between them.
        const bool against = close + 1 < v.size() && !v[close + 1].text.isEmpty() && isNameChar(v[close + 1].text.front());
        if (!hasAlias)
            v.insert(v.begin() + qsizetype(close + 1), raw((against ? QStringLiteral(" sq%1 ") : QStringLiteral(" sq%1")).arg(++counter)));
    }
}

// "DELETE t WHERE" is "DELETE FROM t WHERE".
void deleteFrom(Tokens &v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (!isWord(v[i], QLatin1StringView("delete")))
            continue;
        const size_t before = prevSig(v, i);
        if (before != SIZE_MAX && !isPunct(v[before], ';') && !isPunct(v[before], '(')
            && !oneOf(v[before], {"begin", "then", "else", "loop", "exception"}))
            continue;
        const size_t next = nextSig(v, i + 1, v.size());
        if (next >= v.size() || !(v[next].type == Tok::Ident || v[next].type == Tok::QIdent)
            || oneOf(v[next], {"from", "where"}))
            continue;
        // A quoted name may be written against DELETE: the FROM keeps a blank on each side.
        v.insert(v.begin() + qsizetype(next), raw(next == i + 1 ? QStringLiteral(" FROM ") : QStringLiteral("FROM ")));
    }
}

// One entry of a FROM list.
struct FromItem
{
    size_t from, to;       // tokens, white space trimmed
    QStringList names;     // upper-case names a column may be qualified with
    bool outer = false;
    QList<int> conditions; // the (+) conditions that join it
    QSet<int> needs;       // the items those conditions refer to
};

struct Condition
{
    size_t from, to;  // tokens of the condition, after its AND
    size_t sepFrom;   // where its separator (AND) starts, == from for the first
    // Position in the FROM list of the item marked with (+); -1 means the condition stays in the
    // WHERE.
    int outerItem = -1;
};

// A result of -1 is not always a refusal: a qualifier without (+) that is not in the list may name
// a table of the query around this one, and the caller then ignores it.
int itemOf(const std::vector<FromItem> &items, const QString &qualifier)
{
    const QString upper = qualifier.toUpper();
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].names.contains(upper))
            return int(k);
    return -1;
}

// Rewrites the FROM and WHERE of the select at `select` when its WHERE holds (+) conditions.
// Returns false (and leaves the tokens alone) for a shape it does not know.
bool outerJoinsOf(Tokens &v, size_t select)
{
    const std::vector<int> depth = depths(v);
    const int d = depth[select];
    size_t fromAt = SIZE_MAX, whereAt = SIZE_MAX, end = v.size();
    for (size_t k = select + 1; k < v.size(); ++k) {
        if (depth[k] < d || (depth[k] == d && (isPunct(v[k], ';') || oneOf(v[k], {"union", "intersect", "minus", "except"})))) {
            end = k;
            break;
        }
        if (depth[k] != d)
            continue;
        if (fromAt == SIZE_MAX && isWord(v[k], QLatin1StringView("from")))
            fromAt = k;
        else if (fromAt != SIZE_MAX && whereAt == SIZE_MAX && isWord(v[k], QLatin1StringView("where")))
            whereAt = k;
        else if (whereAt != SIZE_MAX && oneOf(v[k], {"group", "order", "having", "connect", "start", "for"})) {
            end = k;
            break;
        }
    }
    if (fromAt == SIZE_MAX || whereAt == SIZE_MAX)
        return false;

    bool anyOuter = false;
    for (size_t k = whereAt; k < end && !anyOuter; ++k)
        anyOuter = v[k].type == Tok::Outer;
    if (!anyOuter)
        return false;

    // The FROM list.
    std::vector<FromItem> items;
    size_t start = fromAt + 1;
    for (size_t k = fromAt + 1; k <= whereAt; ++k) {
        if (k < whereAt && (depth[k] != d || !isPunct(v[k], ',')))  {
            if (depth[k] == d && oneOf(v[k], {"join", "on", "using"}))
                return false;
            continue;
        }
        FromItem item;
        item.from = nextSig(v, start, k);
        size_t last = k;
        while (last > item.from && v[last - 1].type == Tok::Space)
            --last;
        item.to = last;
        if (item.from >= item.to)
            return false;
        const std::vector<size_t> name = dottedName(v, item.from, item.to);
        size_t aliasAt = prevSig(v, item.to);
        if (!name.empty() && aliasAt != name.back() && v[aliasAt].type == Tok::Ident)
            item.names << v[aliasAt].text.toUpper();
        else if (!name.empty()) {
            item.names << join(v, name.front(), name.back() + 1).toUpper() << v[name.back()].text.toUpper();
        } else if (v[aliasAt].type == Tok::Ident)
            item.names << v[aliasAt].text.toUpper();
        items.push_back(item);
        start = k + 1;
    }

    // The WHERE conditions, split at AND (an AND of BETWEEN belongs to it).
    std::vector<Condition> conds;
    {
        Condition c{whereAt + 1, whereAt + 1, whereAt + 1};
        bool between = false;
        for (size_t k = whereAt + 1; k < end; ++k) {
            if (depth[k] != d)
                continue;
            if (isWord(v[k], QLatin1StringView("or")))
                return false;
            if (isWord(v[k], QLatin1StringView("between")))
                between = true;
            else if (isWord(v[k], QLatin1StringView("and"))) {
                if (between) {
                    between = false;
                    continue;
                }
                c.to = k;
                conds.push_back(c);
                c = Condition{k + 1, k + 1, k};
            }
        }
        c.to = end;
        conds.push_back(c);
    }

    // Which item each (+) condition joins, and what it needs.
    for (size_t c = 0; c < conds.size(); ++c) {
        Condition &cond = conds[c];
        bool hasOuter = false, hasSelect = false;
        for (size_t k = cond.from; k < cond.to; ++k) {
            hasOuter = hasOuter || v[k].type == Tok::Outer;
            hasSelect = hasSelect || isWord(v[k], QLatin1StringView("select"));
        }
        if (!hasOuter)
            continue;
        if (hasSelect)
            return false;
        QSet<int> refs;
        for (size_t k = cond.from; k < cond.to; ++k) {
            if ((v[k].type != Tok::Ident && v[k].type != Tok::QIdent) || precededByDot(v, k))
                continue;
            const std::vector<size_t> parts = dottedName(v, k, cond.to);
            const size_t after = nextSig(v, parts.back() + 1, cond.to);
            if (parts.size() >= 2 && !(after < cond.to && isPunct(v[after], '('))) {
                const int item = itemOf(items, join(v, parts.front(), parts[parts.size() - 2] + 1));
                if (after < cond.to && v[after].type == Tok::Outer) {
                    if (item < 0 || (cond.outerItem >= 0 && cond.outerItem != item))
                        return false;
                    cond.outerItem = item;
                } else if (item >= 0)
                    refs.insert(item);
            } else if (parts.size() == 1 && after < cond.to && v[after].type == Tok::Outer)
                return false; // an unqualified column cannot name its table
            k = parts.back();
        }
        if (cond.outerItem < 0)
            return false;
        refs.remove(cond.outerItem);
        FromItem &item = items[size_t(cond.outerItem)];
        item.outer = true;
        item.conditions << int(c);
        item.needs.unite(refs);
    }

    // Join order: the plain items as they are listed, then each outer-joined item once the items
    // its conditions name are in place.
    std::vector<int> order;
    QSet<int> placed;
    for (size_t k = 0; k < items.size(); ++k)
        if (!items[k].outer) {
            order.push_back(int(k));
            placed.insert(int(k));
        }
    if (order.empty())
        return false;
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].outer && !placed.contains(int(k)) && placed.contains(items[k].needs)) {
                order.push_back(int(k));
                placed.insert(int(k));
                progress = true;
            }
    }
    if (order.size() != items.size())
        return false;

    // A join condition on one line, appended to `to` as tokens (its parameters stay parameters): the
    // (+) and the comments go, each leaving a blank so that the words beside them stay apart, and
    // each run of blanks between tokens becomes one; the tokens themselves stay as written.
    const Token blank{Tok::Space, QStringLiteral(" ")};
    auto appendCondition = [&](Tokens &to, const Condition &c) {
        bool apart = false;
        bool any = false;
        for (size_t k = c.from; k < c.to; ++k) {
            if (v[k].type == Tok::Space || v[k].type == Tok::Outer || v[k].type == Tok::Comment) {
                apart = any;
                continue;
            }
            if (apart)
                to.push_back(blank);
            apart = false;
            any = true;
            to.push_back(v[k]);
        }
    };

    Tokens out;
    out.push_back(v[fromAt]);
    out.push_back(blank);
    for (size_t n = 0; n < order.size(); ++n) {
        const FromItem &item = items[size_t(order[n])];
        if (n > 0)
            out.push_back(raw(item.outer ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" CROSS JOIN ")));
        out.insert(out.end(), v.begin() + qsizetype(item.from), v.begin() + qsizetype(item.to));
        // An item that ends in a line comment keeps its line end, so that the join after it is not
        // commented out.
        if (v[item.to - 1].type == Tok::Comment && v[item.to - 1].text.startsWith(QLatin1String("--")))
            out.push_back({Tok::Space, QStringLiteral("\n")});
        if (item.outer) {
            out.push_back(raw(QStringLiteral(" ON ")));
            for (qsizetype c = 0; c < item.conditions.size(); ++c) {
                if (c > 0)
                    out.push_back(raw(QStringLiteral(" AND ")));
                appendCondition(out, conds[size_t(item.conditions[c])]);
            }
        }
    }
    // Between FROM list and WHERE: what separated them (a line break, a marker comment), and a blank
    // where nothing did, now that another item may come last.
    size_t lastItemEnd = 0;
    for (const FromItem &item : items)
        lastItemEnd = std::max(lastItemEnd, item.to);
    if (v[lastItemEnd].type != Tok::Space)
        out.push_back(blank);
    out.insert(out.end(), v.begin() + qsizetype(lastItemEnd), v.begin() + qsizetype(whereAt + 1));

    // The remaining conditions keep their place and text; the moved ones leave their comments.
    bool allMoved = true;
    for (const Condition &c : conds)
        allMoved = allMoved && c.outerItem >= 0;
    if (allMoved) {
        // Every condition became a join condition; the WHERE stays for clauses added at its marker.
        out.push_back(raw(QStringLiteral(" 1 = 1")));
    }
    bool firstKept = true;
    for (const Condition &c : conds) {
        if (c.outerItem >= 0) {
            // A line comment keeps its line end, so that what follows it is not commented out.
            for (size_t k = c.from; k < c.to; ++k)
                if (v[k].type == Tok::Comment) {
                    out.push_back(blank);
                    out.push_back(v[k]);
                    if (v[k].text.startsWith(QLatin1String("--")))
                        out.push_back({Tok::Space, QStringLiteral("\n")});
                }
            // The word that follows the WHERE (the next clause) stays apart from it.
            if (&c == &conds.back() && c.to > c.from && v[c.to - 1].type == Tok::Space)
                out.push_back(v[c.to - 1]);
            else if (&c == &conds.back() && end < v.size() && (v[end].type == Tok::Ident || v[end].type == Tok::Number))
                out.push_back(blank);
            continue;
        }
        if (firstKept) {
            if (c.from < c.to && v[c.from].type != Tok::Space)
                out.push_back(raw(QStringLiteral(" ")));
            out.insert(out.end(), v.begin() + qsizetype(c.from), v.begin() + qsizetype(c.to));
            firstKept = false;
        } else
            out.insert(out.end(), v.begin() + qsizetype(c.sepFrom), v.begin() + qsizetype(c.to));
    }
    Tokens result(v.begin(), v.begin() + qsizetype(fromAt));
    result.insert(result.end(), out.begin(), out.end());
    result.insert(result.end(), v.begin() + qsizetype(end), v.end());
    v = std::move(result);
    return true;
}

void outerJoins(Tokens &v)
{
    // A rewrite replaces tokens only behind the select it was called for, so the positions below k
    // stay valid as the loop goes down. A select that outerJoinsOf refuses keeps its text, and the
    // loop goes on with the others.
    bool any = false;
    for (const Token &t : v)
        any = any || t.type == Tok::Outer;
    if (!any)
        return;
    // From the last select back, so a subquery is done before the query around it.
    for (size_t k = v.size(); k-- > 0;)
        if (isWord(v[k], QLatin1StringView("select")))
            outerJoinsOf(v, k);
}

// The passes can insert and move tokens, so positions found before this call must be looked up
// again, as translateBlock does for its END.
void structuralPasses(Tokens &v)
{
    outerJoins(v);
    aliasSubqueries(v);
    deleteFrom(v);
}

// ---------------------------------------------------------------------------------------------
// SET ROLE

QString stringLiteral(const QString &text)
{
    QString s = text;
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

// "set role clerk identified by :pw" becomes "SELECT compat.set_role_identified('clerk', :pw)". tr
// is not touched until the words up to BY have matched, so after a false the next route starts
// with an empty translation.
bool setRole(const Tokens &v, const QString &text, Translation &tr)
{
    size_t i = nextSig(v, 0, v.size());
    const char *const words[] = {"set", "role"};
    for (const char *w : words) {
        if (i >= v.size() || !isWord(v[i], QLatin1StringView(w)))
            return false;
        i = nextSig(v, i + 1, v.size());
    }
    if (i >= v.size() || (v[i].type != Tok::Ident && v[i].type != Tok::QIdent))
        return false;
    QString role = v[i].text;
    // A quoted role loses its outer quotes, and a doubled quote inside becomes one; an unquoted
    // role keeps the case it was typed in.
    if (v[i].type == Tok::QIdent)
        role = role.mid(1, role.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    i = nextSig(v, i + 1, v.size());
    if (i >= v.size() || !isWord(v[i], QLatin1StringView("identified")))
        return false;
    i = nextSig(v, i + 1, v.size());
    if (i >= v.size() || !isWord(v[i], QLatin1StringView("by")))
        return false;
    const QString call = QLatin1String("SELECT compat.set_role_identified(") + stringLiteral(role) + QLatin1String(", ");
    // A bound password stays a parameter.
    const size_t p = nextSig(v, i + 1, v.size());
    // The parameter is accepted when nothing but an optional ";" follows it.
    if (p < v.size() && v[p].type == Tok::Param) {
        const size_t after = nextSig(v, p + 1, v.size());
        if (after == v.size() || (isPunct(v[after], ';') && nextSig(v, after + 1, v.size()) == v.size())) {
            tr.sql = call + v[p].text + u')';
            return true;
        }
    }
    // A password typed into the text, taken as it was typed, is moved out of it into a parameter, so
    // it never reaches the server's log or a cache.
    qsizetype pos = 0;
    // The lengths of the tokens up to BY add up to the place in the source where the password
    // starts. This holds only while v is still the untouched result of tokenize, so setRole has to
    // run before the structural passes.
    for (size_t k = 0; k <= i; ++k)
        pos += v[k].text.size();
    QString password = text.mid(pos).trimmed();
    if (password.endsWith(u';'))
        password.chop(1);
    password = password.trimmed();
    if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"'))
        password = password.mid(1, password.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    tr.sql = call + QLatin1String(":IDENTIFIED_BY)");
    // The name must match the placeholder in the SQL text above, since that is how the value finds
    // its parameter.
    tr.boundValues.append({QStringLiteral("IDENTIFIED_BY"), password});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Anonymous blocks

struct Statement
{
    size_t from, to; // significant tokens, the ";" excluded
};

// Calls "a.b(args)" or "a.b" standing alone as a statement.
bool isCallStatement(const Tokens &v, size_t from, size_t to, size_t *nameEnd)
{
    // Two parts are required because a lone word may be a statement of its own, such as "null" or
    // "return". "a.b := 1" fails, since neither "(" nor the end follows the name. nameEnd is one
    // past the name and has a meaning for the caller only when the result is true.
    const std::vector<size_t> parts = dottedName(v, from, to);
    if (parts.size() < 2)
        return false;
    size_t k = nextSig(v, parts.back() + 1, to);
    *nameEnd = parts.back() + 1;
    if (k == to)
        return true;
    if (!isPunct(v[k], '('))
        return false;
    const size_t close = matching(v, k, to);
    return close != SIZE_MAX && nextSig(v, close + 1, to) == to;
}

QString procedureName(const QString &text)
{
    // The same text gives the same name, so a block run again can find its procedure by name. The
    // name has 13 + 16 = 29 characters, well below PostgreSQL's limit of 63 bytes.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QLatin1String("oracle_block_") + QString::fromLatin1(digest.left(16));
}

// Statements at nesting level of the block, split at ";".
std::vector<Statement> statementsOf(const Tokens &v, size_t from, size_t to)
{
    // Splits at ";" alone and does not follow IF or inner BEGIN: "if x then a.b; end if;" gives
    // "if x then a.b" and "end if". Neither looks like a call, which sends such a block to the
    // procedure route.
    std::vector<Statement> out;
    int depth = 0;
    size_t start = from;
    for (size_t k = from; k < to; ++k) {
        if (isPunct(v[k], '('))
            ++depth;
        else if (isPunct(v[k], ')'))
            --depth;
        else if (depth == 0 && isPunct(v[k], ';')) {
            out.push_back({nextSig(v, start, k), k});
            start = k + 1;
        }
    }
    const size_t last = nextSig(v, start, to);
    if (last < to)
        out.push_back({last, to});
    return out;
}

bool translateBlock(Tokens &v, const QString &text, Translation &tr)
{
    const size_t first = nextSig(v, 0, v.size());
    if (first >= v.size() || !oneOf(v[first], {"begin", "declare"}))
        return false;
    size_t last = prevSig(v, v.size());
    if (last != SIZE_MAX && isPunct(v[last], '/'))
        last = prevSig(v, last);
    if (last != SIZE_MAX && isPunct(v[last], ';'))
        last = prevSig(v, last);
    if (last == SIZE_MAX || !isWord(v[last], QLatin1StringView("end")) || last <= first)
        return false;

    // The rewrites see the block short of its END: a statement they rewrite whole (an outer join of
    // the last statement, written without its ";") would otherwise take the END into its text.
    Tokens inside(v.begin(), v.begin() + qsizetype(last));
    structuralPasses(inside);
    const size_t endAt = inside.size();
    inside.insert(inside.end(), v.begin() + qsizetype(last), v.end());
    v = std::move(inside);
    last = endAt;

    // A block that only calls routines (and commits) is one SELECT of the calls.
    if (isWord(v[first], QLatin1StringView("begin"))) {
        const std::vector<Statement> statements = statementsOf(v, first + 1, last);
        QStringList calls;
        bool commits = false, onlyCalls = true;
        for (const Statement &s : statements) {
            size_t nameEnd = 0;
            if (isWord(v[s.from], QLatin1StringView("commit")) && nextSig(v, s.from + 1, s.to) == s.to)
                commits = true;
            else if (isCallStatement(v, s.from, s.to, &nameEnd)) {
                QString call = render(v, s.from, s.to, RenderContext{}).trimmed();
                if (nameEnd == s.to || nextSig(v, nameEnd, s.to) == s.to) {
                    if (!call.endsWith(u')'))
                        call += QLatin1String("()");
                }
                calls << call;
            } else {
                onlyCalls = false;
                break;
            }
        }
        // Several calls go through a procedure below: only there does the order of the calls hold.
        if (onlyCalls && calls.size() <= 1) {
            QStringList comments;
            for (size_t k = 0; k < v.size(); ++k)
                if (v[k].type == Tok::Comment && v[k].text.startsWith(QLatin1String("/*")))
                    comments << v[k].text;
            const QString lead = comments.isEmpty() ? QString() : comments.join(u' ') + u' ';
            if (calls.isEmpty())
                tr.sql = commits ? QLatin1String("COMMIT ") + lead : QLatin1String("SELECT ") + lead + QLatin1String("NULL");
            else
                tr.sql = QLatin1String("SELECT ") + lead + calls.front();
            tr.sql = tr.sql.trimmed();
            return true;
        }
    }

    // Any other block: a procedure of the session, one argument per parameter.
    QStringList params, outputs;
    auto indexOf = [&](const QString &name) {
        for (int k = 0; k < params.size(); ++k)
            if (params[k].compare(name, Qt::CaseInsensitive) == 0)
                return k;
        return -1;
    };
    bool usesRowcount = false;
    for (size_t k = 0; k < v.size(); ++k) {
        if (isWord(v[k], QLatin1StringView("sql")) && k + 2 < v.size() && isPunct(v[k + 1], '%')
            && isWord(v[k + 2], QLatin1StringView("rowcount")))
            usesRowcount = true;
        if (v[k].type != Tok::Param)
            continue;
        const QString name = v[k].text.mid(1);
        if (indexOf(name) < 0)
            params << name;
        bool assigned = false;
        const size_t next = nextSig(v, k + 1, v.size());
        if (next + 1 < v.size() && v[next].type == Tok::Colon2 && isPunct(v[next + 1], '='))
            assigned = true;
        // INTO :a, :b
        for (size_t p = prevSig(v, k); p != SIZE_MAX && !assigned;) {
            if (isWord(v[p], QLatin1StringView("into")))
                assigned = true;
            else if (!isPunct(v[p], ','))
                break;
            p = prevSig(v, p);
            if (p == SIZE_MAX || v[p].type != Tok::Param)
                break;
            p = prevSig(v, p);
        }
        if (assigned && !outputs.contains(params[indexOf(name)]))
            outputs << params[indexOf(name)];
    }

    // Statement rewrites: calls are performed, package variables are settings, commit goes.
    Tokens body;
    body.reserve(v.size() + 16);
    bool atStart = true;
    int depth = 0;
    size_t stop = nextSig(v, last + 1, v.size());
    stop = (stop < v.size() && isPunct(v[stop], ';')) ? stop + 1 : last + 1;
    bool declaring = false;
    for (size_t k = first; k < stop; ++k) {
        const Token &t = v[k];
        if (isWord(t, QLatin1StringView("declare")))
            declaring = true;
        else if (isWord(t, QLatin1StringView("begin")))
            declaring = false;
        if (declaring && !precededByDot(v, k)) {
            // Oracle's scalar types of a declaration, as the server spells them.
            const QString type = oneOf(t, {"number"})                          ? QStringLiteral("numeric")
                                 : oneOf(t, {"date"})                          ? QStringLiteral("timestamp(0)")
                                 : oneOf(t, {"pls_integer", "binary_integer"}) ? QStringLiteral("integer")
                                                                               : QString();
            if (!type.isEmpty()) {
                body.push_back(raw(type));
                continue;
            }
        }
        if (atStart && depth == 0 && !isSkippable(t) && k < last) {
            atStart = false;
            size_t semi = k;
            for (int dd = 0; semi < last; ++semi) {
                if (isPunct(v[semi], '('))
                    ++dd;
                else if (isPunct(v[semi], ')'))
                    --dd;
                else if (dd == 0 && isPunct(v[semi], ';'))
                    break;
            }
            size_t nameEnd = 0;
            const std::vector<size_t> parts = dottedName(v, k, semi);
            const QString member = parts.empty() ? QString() : packageMember(v, parts).toLower();
            const size_t afterName = parts.empty() ? k : nextSig(v, parts.back() + 1, semi);
            if (isWord(t, QLatin1StringView("commit")) && semi < last && nextSig(v, k + 1, semi) == semi) {
                k = semi;
                atStart = true;
                continue;
            }
            if (!member.isEmpty() && isPackageVariable(member) && afterName + 1 < semi
                && v[afterName].type == Tok::Colon2 && isPunct(v[afterName + 1], '=')) {
                body.push_back(raw(QLatin1String("PERFORM set_config('") + member + QLatin1String("', CAST((")));
                body.insert(body.end(), v.begin() + qsizetype(nextSig(v, afterName + 2, semi)), v.begin() + qsizetype(semi));
                body.push_back(raw(QStringLiteral(") AS text), false)")));
                k = semi - 1;
                continue;
            }
            if (isCallStatement(v, k, semi, &nameEnd)) {
                body.push_back(raw(QStringLiteral("PERFORM ")));
                if (nextSig(v, nameEnd, semi) == semi) {
                    body.insert(body.end(), v.begin() + qsizetype(k), v.begin() + qsizetype(nameEnd));
                    body.push_back({Tok::Punct, QStringLiteral("(")});
                    body.push_back({Tok::Punct, QStringLiteral(")")});
                    k = nameEnd - 1;
                    continue;
                }
                // the name and its arguments follow as they are
            }
            if (usesRowcount && oneOf(t, {"insert", "update", "delete", "select", "merge"})) {
                body.insert(body.end(), v.begin() + qsizetype(k), v.begin() + qsizetype(semi + 1));
                body.push_back(raw(QStringLiteral(" GET DIAGNOSTICS sql_rowcount_ = ROW_COUNT;")));
                k = semi;
                atStart = true;
                continue;
            }
        }
        if (isPunct(t, '('))
            ++depth;
        else if (isPunct(t, ')'))
            --depth;
        if (depth == 0 && (isPunct(t, ';') || oneOf(t, {"begin", "then", "else", "loop", "declare"})))
            atStart = true;
        body.push_back(t);
    }
    if (usesRowcount) {
        if (isWord(body.front(), QLatin1StringView("declare")))
            body.insert(body.begin() + 1, raw(QStringLiteral(" sql_rowcount_ bigint; ")));
        else
            body.insert(body.begin(), raw(QStringLiteral("DECLARE sql_rowcount_ bigint; ")));
    }

    RenderContext bodyContext;
    bodyContext.body = true;
    const QString code = render(body, 0, body.size(), bodyContext).trimmed();

    QString tag = QStringLiteral("$body$");
    for (int n = 1; code.contains(tag) || text.contains(tag); ++n)
        tag = QStringLiteral("$body%1$").arg(n);

    const QString name = QLatin1String("pg_temp.") + procedureName(text);
    QStringList arguments, callArgs;
    for (const QString &p : params) {
        arguments << (outputs.contains(p) ? QLatin1String("INOUT ") : QString()) + QLatin1String("p_") + p.toLower()
                         + QLatin1String(" {{TYPE:") + p + QLatin1String("}}");
        callArgs << u':' + p;
    }
    tr.setup << QLatin1String("CREATE OR REPLACE PROCEDURE ") + name + u'(' + arguments.join(QLatin1String(", "))
                    + QLatin1String(") LANGUAGE plpgsql AS ") + tag + u'\n' + code + u'\n' + tag;
    tr.setupKey = name;
    tr.sql = QLatin1String("CALL ") + name + u'(' + callArgs.join(QLatin1String(", ")) + u')';
    tr.procedureParams = params;
    tr.outputParams = outputs;
    return true;
}

} // namespace

// "select nvl(a, 0) from t" comes out as "select COALESCE(a, 0) from t". The special routes come
// first because setRole needs the untouched tokens and a block needs its parameters turned into
// arguments.
Translation translateOracle(const QString &oracleSql)
{
    Translation tr;
    Tokens v = tokenize(oracleSql);
    if (setRole(v, oracleSql, tr) || translateBlock(v, oracleSql, tr))
        return tr;
    structuralPasses(v);
    tr.sql = render(v, 0, v.size(), RenderContext{});
    return tr;
}

void registerPackageCatalog(const PackageCatalog &names)
{
    CatalogStore &store = catalogStore();
    {
        const std::lock_guard lock(store.mutex);
        // Works on a copy of the current catalogue, so names add up over the calls and readers
        // never see a set in the middle of a change. The lock spans copying and publishing;
        // without it, two registrations at once could lose one another's names.
        auto next = std::make_unique<Catalog>(*store.current.load());
        bool changed = false;
        for (const QString &prefix : names.packagePrefixes)
            if (!next->packagePrefixes.contains(prefix.toLower())) {
                next->packagePrefixes << prefix.toLower();
                changed = true;
            }
        // Names are stored in lower case because the lookups lower theirs and then compare
        // exactly.
        auto add = [&changed](QSet<QString> &set, const QStringList &list) {
            for (const QString &name : list)
                if (!set.contains(name.toLower())) {
                    set.insert(name.toLower());
                    changed = true;
                }
        };
        add(next->parameterless, names.parameterlessRoutines);
        add(next->variables, names.packageVariables);
        // The same names again (every data module registers them) leave the catalogue and the cache be.
        if (!changed)
            return;
        // The store takes ownership before the pointer is published. Growing the vector moves only
        // the owning pointers, so the catalogues that readers hold stay where they are.
        store.versions.push_back(std::move(next));
        store.current.store(store.versions.back().get(), std::memory_order_release);
        // Counted up after the catalogue is published: whoever reads the new number is certain to
        // translate with the new names, so a cache cannot file an old translation under it.
        store.version.fetch_add(1, std::memory_order_release);
    }
}

quint64 packageCatalogVersion()
{
    return catalogStore().version.load(std::memory_order_acquire);
}

} // namespace db
