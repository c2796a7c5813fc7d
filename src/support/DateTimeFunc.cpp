#include "DateTimeFunc.h"

#include <QStringList>

namespace {

// A date-time plus a time of day. A date at midnight takes the time as its wall-clock time, so that a change to or
// from summer time on that day does not move it by an hour.
QDateTime plusTime(const QDateTime& dt, const QTime& t) {
    if (dt.time() == QTime(0, 0))
        return QDateTime(dt.date(), t);
    return dt.addMSecs(t.msecsSinceStartOfDay());
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Reads three decimal numbers separated by sep (each trimmed); false when there are fewer or one is no number.
bool readTriple(const QString& text, QChar sep, int out[3]) {
    const QStringList parts = text.split(sep);
    if (parts.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QDateTime ZeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

int DateToInt(int def, const QDateTime& dt) {
    if (!dt.isValid() || qAbs(ZeroDateTime().msecsTo(dt)) < 12LL * 3600 * 1000)
        return def;
    return dt.date().toString(QStringLiteral("yyyyMMdd")).toInt();
}

int TimeToInt(const QDateTime& dt) { return dt.time().toString(QStringLiteral("hhmmss")).toInt(); }

QDateTime IntToDate(int d, int fallback) {
    const QString s = (QStringLiteral("00000000") + QString::number(d)).right(8);
    if (s != QLatin1String("00000000")) {
        const QDate date(s.mid(0, 4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
        return date.isValid() ? date.startOfDay() : QDateTime::currentDateTime();
    }
    if (fallback != -1 && fallback != 0)
        return IntToDate(fallback, -1);
    return QDateTime::currentDateTime();
}

QTime IntToTime(int t) {
    const QString s = (QStringLiteral("00000000") + QString::number(t)).right(6);
    const QTime time(s.mid(0, 2).toInt(), s.mid(2, 2).toInt(), s.mid(4, 2).toInt());
    return time.isValid() ? time : QTime(0, 0);
}

QDateTime IntToDateTime(int d, int t, int fallback) { return plusTime(IntToDate(d, fallback), IntToTime(t)); }

QString DateToStrSep(QChar sep, const QDateTime& dt) {
    const QDate d = dt.date();
    return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + sep + twoDigits(d.month()) + sep +
           twoDigits(d.day());
}

QString TimeToStrSep(QChar sep, const QDateTime& dt) {
    const QTime t = dt.time();
    return twoDigits(t.hour()) + sep + twoDigits(t.minute()) + sep + twoDigits(t.second());
}

QString DateTimeToStrSep(QChar sep, const QDateTime& dt) {
    return DateToStrSep(sep, dt) + u' ' + TimeToStrSep(u':', dt);
}

QDateTime StrToDateTimeSep(const QString& text, bool endOfDay) {
    const qsizetype blank = text.indexOf(u' ');
    const QString datePart = blank >= 0 ? text.left(blank) : text;
    QString timePart =
        blank >= 0 ? text.mid(blank + 1) : (endOfDay ? QStringLiteral("23:59:59") : QStringLiteral("00:00:00"));

    int ymd[3];
    QDate date;
    if (readTriple(datePart, u'.', ymd))
        date = QDate(ymd[0], ymd[1], ymd[2]);
    const QDateTime day = date.isValid() ? date.startOfDay() : QDateTime::currentDateTime();

    timePart = timePart.rightJustified(8, u'0').right(8);
    int hns[3];
    QTime time;
    if (readTriple(timePart, u':', hns))
        time = QTime(hns[0], hns[1], hns[2]);
    return plusTime(day, time.isValid() ? time : QTime(0, 0));
}
