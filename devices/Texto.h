#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>

// Text steps shared by the scale and pH routines, written over views and small local buffers so
// that a packet is read without allocating.
namespace devices::texto {

// The classic Copy: count characters from a 1-based index; an index below 1 starts at the first
// character, a count running past the end is cut, a count below 1 gives nothing.
inline QStringView Copy(QStringView s, qsizetype index, qsizetype count)
{
    const qsizetype start = index < 1 ? 0 : index - 1;
    if (count <= 0 || start >= s.size())
        return {};
    return s.mid(start, std::min(count, s.size() - start));
}

// Room for a field on the stack; longer texts spill to the heap.
using Buffer = QVarLengthArray<QChar, 64>;

inline QStringView view(const Buffer &b)
{
    return QStringView(b.constData(), b.size());
}

// The text without its first occurrence of c (the classic StringReplace without rfReplaceAll).
inline void semPrimeiro(Buffer &b, QChar c)
{
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == c) {
            b.remove(i);
            return;
        }
    }
}

// The text without any carriage return or line feed.
inline QStringView semCRLF(QStringView s, Buffer &b)
{
    if (!s.contains(u'\r') && !s.contains(u'\n'))
        return s;
    b.clear();
    for (QChar c : s) {
        if (c != u'\r' && c != u'\n')
            b.append(c);
    }
    return view(b);
}

// A weight or count field cleaned as the scale routines do: the first "," and then the first "."
// are removed. The result is valid when its digits (SomenteDigitos) equal it with one more "."
// and every space removed: that is, once one "." and the spaces are left out, only the
// characters 0 to 9 remain.
inline bool limparCampoNumerico(QStringView campo, Buffer &b)
{
    b.clear();
    b.append(campo.constData(), campo.size());
    semPrimeiro(b, u',');
    semPrimeiro(b, u'.');
    bool pontoVisto = false;
    for (QChar c : b) {
        if (c == u'.' && !pontoVisto)
            pontoVisto = true;
        else if (c != u' ' && (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

} // namespace devices::texto
