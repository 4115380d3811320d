#pragma once

#include <QStringView>

#include <array>

namespace db {

// One piece of a statement, [from, to) in its text.
struct SqlSpan
{
    enum Kind {
        Space,
        Comment,      // /* ... */ or -- up to the end of the line
        String,       // '...'
        QuotedName,   // "..."
        Word,         // a name or a keyword
        Number,
        Parameter,    // :name
        LiteralColon, // ::
        OuterJoin,    // (+)
        Punctuation,  // one character, or one of || <= >= <> != =>
    };
    Kind kind;
    qsizetype from;
    qsizetype to;
};

namespace detail {

enum : unsigned char { kSpace = 1, kWordStart = 2, kNameChar = 4 };

// The classes of the ASCII characters, which make up nearly every statement, read from a table.
inline constexpr auto kAsciiClasses = [] {
    std::array<unsigned char, 128> classes{};
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        classes[size_t(c)] = kSpace;
    for (int c = 0; c < 128; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || c == '_')
            classes[size_t(c)] |= kWordStart;
        if (letter || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#')
            classes[size_t(c)] |= kNameChar;
    }
    return classes;
}();

inline bool isSpace(QChar c)
{
    return c.unicode() < 128 ? (kAsciiClasses[c.unicode()] & kSpace) != 0 : c.isSpace();
}

inline bool isWordStart(QChar c)
{
    return c.unicode() < 128 ? (kAsciiClasses[c.unicode()] & kWordStart) != 0 : c.isLetter();
}

} // namespace detail

// A character of a name (of a parameter, a column, a keyword).
inline bool isNameChar(QChar c)
{
    return c.unicode() < 128 ? (detail::kAsciiClasses[c.unicode()] & detail::kNameChar) != 0 : c.isLetterOrNumber();
}

// The index after the string or quoted name whose quote is at `from` (a doubled quote stays inside);
// the end of the text when it is not closed.
qsizetype quotedEnd(QStringView text, qsizetype from);

namespace detail {

// The rarer spans, out of line: the common ones are cut where the scan runs.
SqlSpan otherSpanAt(QStringView text, qsizetype from);

} // namespace detail

// The span that starts at `start`, which is inside the text. A string, quoted name or comment that
// is not closed runs to the end of the text. Inlined into every scan: most spans are words and
// white space.
Q_ALWAYS_INLINE SqlSpan sqlSpanAt(QStringView s, qsizetype start)
{
    const qsizetype n = s.size();
    const QChar c = s[start];
    qsizetype i = start;
    if (detail::isSpace(c)) {
        while (i < n && detail::isSpace(s[i]))
            ++i;
        return {SqlSpan::Space, start, i};
    }
    if (detail::isWordStart(c)) {
        while (i < n && isNameChar(s[i]))
            ++i;
        return {SqlSpan::Word, start, i};
    }
    return detail::otherSpanAt(s, start);
}

// The spans of a text in order: for (const SqlSpan &span : SqlSpans(text)).
class SqlSpans
{
public:
    explicit SqlSpans(QStringView text) : m_text(text) {}

    class iterator
    {
    public:
        iterator(QStringView text, qsizetype from)
            : m_text(text), m_span{SqlSpan::Space, from, from}
        {
            if (from < text.size())
                m_span = sqlSpanAt(text, from);
        }
        const SqlSpan &operator*() const { return m_span; }
        const SqlSpan *operator->() const { return &m_span; }
        iterator &operator++()
        {
            m_span = m_span.to < m_text.size() ? sqlSpanAt(m_text, m_span.to)
                                               : SqlSpan{SqlSpan::Space, m_span.to, m_span.to};
            return *this;
        }
        bool operator!=(const iterator &other) const { return m_span.from != other.m_span.from; }

    private:
        QStringView m_text;
        SqlSpan m_span;
    };

    iterator begin() const { return iterator(m_text, 0); }
    iterator end() const { return iterator(m_text, m_text.size()); }

private:
    QStringView m_text;
};

} // namespace db
