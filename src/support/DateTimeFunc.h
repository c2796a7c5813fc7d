#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

// Dates and times as the product's database keeps them: a date as the decimal integer yyyymmdd (0: no date), a time
// of day as the decimal integer hhnnss (09:30:05 is 93005). And the dotted text form 2016.05.31 14:03:09 of the
// settings and of server clocks. Date-times are local times.

// The integer date; an invalid date-time or one within half a day of the zero point gives def.
int DateToInt(int def, const QDateTime& dt);
int TimeToInt(const QDateTime& dt);
// The same of a date and a wall-clock time taken as they are written, never through the local zone: a time that
// summer time skips has no local moment, yet it is the time that was written. An invalid date gives def.
int DateToInt(int def, QDate date, QTime time);
int TimeToInt(QTime time);

// A valid integer date gives that date (at midnight); an invalid one the current date and time. 0 gives the
// fallback date when that is neither -1 nor 0, else the current date and time.
QDateTime IntToDate(int d, int fallback);
// A valid integer time gives that time of day; 0 and invalid times give midnight.
QTime IntToTime(int t);
// The date of IntToDate at the wall-clock time of IntToTime, also on a day on which summer time starts at midnight
// (a time that the clock skips lands as far after the change). Without a usable date: the current date and time
// plus the time.
QDateTime IntToDateTime(int d, int t, int fallback);

// Start-up: while TZ is unset, the C library looks at the zone file again for every local date-time it converts (to
// notice a change of the system's zone), and loading a large folder tree takes several times as long. An unset TZ is
// set to the file the library reads anyway, so that it is read once; a TZ that is set stays. The zone is the same; a
// change of the system's zone while the program runs shows after a restart.
void PinLocalTimeZone();

QString DateToStrSep(QChar sep, const QDateTime& dt);
QString TimeToStrSep(QChar sep, const QDateTime& dt);
// The date with sep, one blank, the time with ":".
QString DateTimeToStrSep(QChar sep, const QDateTime& dt);
// Reads "y.m.d" or "y.m.d h:n:s"; a date alone gets 00:00:00, or 23:59:59 with endOfDay. An unreadable date gives
// the current date and time plus the time, an unreadable time midnight; a date and time are joined as in
// IntToDateTime.
QDateTime StrToDateTimeSep(const QString& text, bool endOfDay);
