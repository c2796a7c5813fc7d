/*
 * PrintTo overloads used by googletest so that failed comparisons of these Qt types show readable
 * values.
 */
#pragma once

// Readable test failure messages for the Qt types the tests compare.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// Bytes appear as space-separated hex pairs; "ab" prints as "bytes 61 62".
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "bytes " << b.toHex(' ').toStdString(); }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    // Items are quoted and separated by commas; an empty list prints {}.
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << '}';
}
// An invalid value is named explicitly rather than printed as an empty string.
inline void PrintTo(const QDateTime& dt, std::ostream* os) {
    *os << (dt.isValid() ? dt.toString(Qt::ISODate).toStdString() : std::string("(invalid date-time)"));
}
inline void PrintTo(const QTime& t, std::ostream* os) { *os << t.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QUrl& u, std::ostream* os) { *os << u.toString().toStdString(); }
