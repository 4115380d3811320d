#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <ostream>

// Readable failure messages for the Qt values the core tests compare.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QTime &t, std::ostream *os)
{
    *os << t.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}
