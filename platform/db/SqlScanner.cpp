/*
 * Cuts the SQL spans that are neither white space nor words, which sqlSpanAt handles itself before
 * calling otherSpanAt. The first character and one character of lookahead choose the kind, and
 * helpers find the end of numbers, quoted text and the outer join mark. Each span takes at least
 * one character, which is what lets the SqlSpans iterator advance to the end.
 */
#include "SqlScanner.h"

namespace db {

namespace {

qsizetype numberEnd(QStringView s, qsizetype i)
{
    const qsizetype n = s.size();
    while (i < n && s[i].isDigit())
        ++i;
    // A dot followed by another dot is left out, so in 1..10 the number ends after the 1, while
    // "1." keeps its dot.
    if (i < n && s[i] == u'.' && !(i + 1 < n && s[i + 1] == u'.')) {
        ++i;
        while (i < n && s[i].isDigit())
            ++i;
    }
    // The exponent is tried with `j` and accepted only when a digit follows: 2.5e-3 is one number,
    // but 2e ends after the 2.
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        if (j < n && s[j].isDigit()) {
            i = j;
            while (i < n && s[i].isDigit())
                ++i;
        }
    }
    return i;
}

// The end of "( + )" at `i`, blanks allowed inside; `i` when there is none.
qsizetype outerJoinEnd(QStringView s, qsizetype i)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n && s[j].isSpace())
        ++j;
    if (j >= n || s[j] != u'+')
        return i;
    ++j;
    while (j < n && s[j].isSpace())
        ++j;
    return j < n && s[j] == u')' ? j + 1 : i;
}

} // namespace

qsizetype quotedEnd(QStringView text, qsizetype from)
{
    const qsizetype n = text.size();
    const QChar quote = text[from];
    for (qsizetype i = from + 1; i < n; ++i) {
        if (text[i] != quote)
            continue;
        // A doubled quote is skipped as a pair: 'it''s' passes the quotes at 3 and 4 and returns
        // 7, just after the one at 6.
        if (i + 1 < n && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return n;
}

SqlSpan detail::otherSpanAt(QStringView s, qsizetype start)
{
    const qsizetype n = s.size();
    const QChar c = s[start];
    // At the last character this is a null QChar, which matches no test below, so the cases need
    // no bounds check.
    const QChar next = start + 1 < n ? s[start + 1] : QChar();
    switch (c.unicode()) {
    case u'-':
        if (next == u'-') {
            const qsizetype end = s.indexOf(u'\n', start);
            // The newline stays outside the comment and starts the next span.
            return {SqlSpan::Comment, start, end < 0 ? n : end};
        }
        break;
    case u'/':
        if (next == u'*') {
            const qsizetype end = s.indexOf(u"*/", start + 2);
            return {SqlSpan::Comment, start, end < 0 ? n : end + 2};
        }
        break;
    case u'\'':
        return {SqlSpan::String, start, quotedEnd(s, start)};
    case u'"':
        return {SqlSpan::QuotedName, start, quotedEnd(s, start)};
    case u'.':
        if (next.isDigit())
            return {SqlSpan::Number, start, numberEnd(s, start)};
        break;
    case u':':
        // Both colons go together; otherwise the second one in x::text would start a parameter.
        if (next == u':')
            return {SqlSpan::LiteralColon, start, start + 2};
        if (isNameChar(next)) {
            qsizetype i = start + 1;
            while (i < n && isNameChar(s[i]))
                ++i;
            return {SqlSpan::Parameter, start, i};
        }
        break;
    case u'(':
        if (const qsizetype end = outerJoinEnd(s, start); end != start)
            return {SqlSpan::OuterJoin, start, end};
        break;
    // The operators of two characters: || <= >= <> != =>
    case u'|':
        if (next == u'|')
            return {SqlSpan::Punctuation, start, start + 2};
        break;
    case u'<':
        if (next == u'=' || next == u'>')
            return {SqlSpan::Punctuation, start, start + 2};
        break;
    case u'>':
    case u'!':
        if (next == u'=')
            return {SqlSpan::Punctuation, start, start + 2};
        break;
    case u'=':
        if (next == u'>')
            return {SqlSpan::Punctuation, start, start + 2};
        break;
    default:
        if (c.isDigit())
            return {SqlSpan::Number, start, numberEnd(s, start)};
        break;
    }
    return {SqlSpan::Punctuation, start, start + 1};
}

} // namespace db
