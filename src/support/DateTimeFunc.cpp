#include "DateTimeFunc.h"

#include <QStringList>

#include <ctime>

namespace {

// The date at the wall-clock time. The date and the time are joined in one step: a day on which summer time starts
// at midnight has no 00:00, and counting the time from that day's first moment would put it an hour late. A time
// that the clock skips is read with the offset in force before the change, so it lands as far after the change as
// it lies after the skipped start. Without a date the time is added to the current date and time.
QDateTime joinDateTime(const QDate& date, const QTime& time) {
    if (!date.isValid())
        return QDateTime::currentDateTime().addMSecs(time.msecsSinceStartOfDay());
    const QDateTime joined(date, time);
    if (joined.isValid())
        return joined;
    const int offsetBefore = date.startOfDay().addSecs(-1).offsetFromUtc();
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetBefore).toLocalTime();
}

// The last width (8 or 6) decimal digits of a stored number in three parts: yyyy mm dd, or hh nn ss.
struct TDigitParts {
    int First, Second, Third;
    bool AllZero;
};

// Taken by arithmetic, as loading a large folder tree reads two dates and times for every folder. A negative number,
// which the product never stores, is read through its text, whose minus sign may fall among the last digits.
TDigitParts lastDigits(int n, int width) {
    if (n >= 0) {
        const int kept = n % (width == 8 ? 100000000 : 1000000);
        return {kept / 10000, kept / 100 % 100, kept % 100, kept == 0};
    }
    const QString s = (QStringLiteral("00000000") + QString::number(n)).right(width);
    return {s.left(width - 4).toInt(), s.mid(width - 4, 2).toInt(), s.right(2).toInt(), s == QString(width, u'0')};
}

// The date of an integer date; an invalid date when it is none (0 with no usable fallback, or no such day).
QDate intDate(int d, int fallback) {
    const TDigitParts p = lastDigits(d, 8);
    if (!p.AllZero)
        return QDate(p.First, p.Second, p.Third);
    if (fallback != -1 && fallback != 0)
        return intDate(fallback, -1);
    return {};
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

int DateToInt(int def, const QDateTime& dt) { return dt.isValid() ? DateToInt(def, dt.date(), dt.time()) : def; }

int TimeToInt(const QDateTime& dt) { return TimeToInt(dt.time()); }

int DateToInt(int def, QDate date, QTime time) {
    // Counted in UTC, where every wall-clock time exists once.
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    if (!date.isValid() || qAbs(zero.msecsTo(QDateTime(date, time, Qt::UTC))) < 12LL * 3600 * 1000)
        return def;
    return date.toString(QStringLiteral("yyyyMMdd")).toInt();
}

int TimeToInt(QTime time) { return time.toString(QStringLiteral("hhmmss")).toInt(); }

QDateTime IntToDate(int d, int fallback) {
    const QDate date = intDate(d, fallback);
    return date.isValid() ? date.startOfDay() : QDateTime::currentDateTime();
}

QTime IntToTime(int t) {
    const TDigitParts p = lastDigits(t, 6);
    const QTime time(p.First, p.Second, p.Third);
    return time.isValid() ? time : QTime(0, 0);
}

QDateTime IntToDateTime(int d, int t, int fallback) { return joinDateTime(intDate(d, fallback), IntToTime(t)); }

void PinLocalTimeZone() {
#ifdef __GLIBC__
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}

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

    timePart = timePart.rightJustified(8, u'0').right(8);
    int hns[3];
    QTime time;
    if (readTriple(timePart, u':', hns))
        time = QTime(hns[0], hns[1], hns[2]);
    return joinDateTime(date, time.isValid() ? time : QTime(0, 0));
}
