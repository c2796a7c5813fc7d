#include "support/DateTimeFunc.h"
#include "common/Printers.h"
#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <climits>
#include <ctime>

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// True when dt is the current date and time (within a few seconds, as a slow machine may take).
bool isNow(const QDateTime& dt) { return qAbs(dt.secsTo(QDateTime::currentDateTime())) <= 5; }

TEST(DateTimeFunc, DatesAndTimesBecomeTheirDecimalDigits) {
    EXPECT_EQ(DateToInt(0, at(2016, 5, 31, 14, 3)), 20160531);
    EXPECT_EQ(DateToInt(0, at(1, 1, 1)), 10101);
    EXPECT_EQ(TimeToInt(at(2016, 5, 31, 9, 30, 5)), 93005);
    EXPECT_EQ(TimeToInt(at(2016, 5, 31, 23, 59, 59)), 235959);
    EXPECT_EQ(TimeToInt(at(2016, 5, 31)), 0);
}

TEST(DateTimeFunc, TheZeroPointAndInvalidDateTimesGiveTheDefault) {
    EXPECT_EQ(DateToInt(-3, QDateTime(QDate(1899, 12, 30), QTime(0, 0))), -3);
    EXPECT_EQ(DateToInt(-3, at(1899, 12, 30, 11, 59, 59)), -3);
    EXPECT_EQ(DateToInt(-3, at(1899, 12, 29, 12, 0, 1)), -3);
    EXPECT_EQ(DateToInt(-3, at(1899, 12, 30, 12, 0, 0)), 18991230);
    EXPECT_EQ(DateToInt(-3, QDateTime()), -3);
}

TEST(DateTimeFunc, IntegerDatesReadBack) {
    EXPECT_EQ(IntToDate(20160531, -1), at(2016, 5, 31));
    EXPECT_EQ(IntToDate(10101, -1), at(1, 1, 1)); // leading zeros lost in storage
    EXPECT_EQ(IntToDate(0, 20080101), at(2008, 1, 1));
    // No 30 February, no month 13: the current date and time, not only the date.
    for (int bad : {20160230, 20161301, 20160500}) {
        EXPECT_TRUE(isNow(IntToDate(bad, 20080101))) << bad;
    }
    for (int fallback : {-1, 0}) {
        EXPECT_TRUE(isNow(IntToDate(0, fallback))) << fallback;
    }
    // A fallback that is itself no date ends in the current date and time too.
    EXPECT_TRUE(isNow(IntToDate(0, 20160230)));
}

TEST(DateTimeFunc, IntegerTimesReadBack) {
    EXPECT_EQ(IntToTime(93005), QTime(9, 30, 5));
    EXPECT_EQ(IntToTime(235959), QTime(23, 59, 59));
    EXPECT_EQ(IntToTime(0), QTime(0, 0));
    EXPECT_EQ(IntToTime(250000), QTime(0, 0));        // no hour 25
    EXPECT_EQ(IntToTime(96000), QTime(0, 0));         // no minute 60
    EXPECT_EQ(IntToTime(1123456), QTime(12, 34, 56)); // only the last six digits count
}

// Only the last eight digits of a stored date and the last six of a time count. A negative number, which the product
// never stores, reads through its text: its minus sign among the last digits makes a part negative or no number.
struct StoredDigitsCase {
    const char* label;
    int date, time;
    QDateTime expected; // invalid: the current date and time plus expectedTime
    QTime expectedTime;
};

class StoredDigitsTest : public ::testing::TestWithParam<StoredDigitsCase> {};

TEST_P(StoredDigitsTest, OnlyTheLastDigitsCount) {
    const StoredDigitsCase& c = GetParam();
    const QDateTime result = IntToDateTime(c.date, c.time, 20080101);
    if (c.expected.isValid()) {
        EXPECT_EQ(result, c.expected) << qPrintable(result.toString(Qt::ISODate));
    } else {
        const QDateTime expected = QDateTime::currentDateTime().addMSecs(c.expectedTime.msecsSinceStartOfDay());
        EXPECT_LE(qAbs(result.secsTo(expected)), 5) << qPrintable(result.toString(Qt::ISODate));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Digits, StoredDigitsTest,
    ::testing::Values(StoredDigitsCase{"NineDigitDate", 120160531, 93005, at(2016, 5, 31, 9, 30, 5), {}},
                      StoredDigitsCase{"EightZerosTakeTheFallback", 300000000, 93005, at(2008, 1, 1, 9, 30, 5), {}},
                      StoredDigitsCase{"SevenDigitTime", 20160531, 1123456, at(2016, 5, 31, 12, 34, 56), {}},
                      StoredDigitsCase{"NegativeNineDigitDate", -120160531, 93005, at(2016, 5, 31, 9, 30, 5), {}},
                      StoredDigitsCase{"NegativeSevenDigitDateIsANegativeYear", -1230101, 0, at(-123, 1, 1), {}},
                      StoredDigitsCase{"NegativeEightZerosTakeTheFallback", -100000000, 0, at(2008, 1, 1), {}},
                      StoredDigitsCase{"ShortNegativeDateIsNoDate", -5, 93005, {}, QTime(9, 30, 5)},
                      StoredDigitsCase{"NegativeSevenDigitTime", 20160531, -1123456, at(2016, 5, 31, 12, 34, 56), {}},
                      StoredDigitsCase{"ShortNegativeTimeIsMidnight", 20160531, -93005, at(2016, 5, 31), {}},
                      StoredDigitsCase{"SmallestNumbers", INT_MIN, INT_MIN, {}, QTime(0, 0)}),
    [](const ::testing::TestParamInfo<StoredDigitsCase>& info) { return std::string(info.param.label); });

TEST(DateTimeFunc, StoredPointsInTimeJoinDateAndTime) {
    EXPECT_EQ(IntToDateTime(20160531, 140309, -1), at(2016, 5, 31, 14, 3, 9));
    EXPECT_EQ(IntToDateTime(0, 93005, 20080101), at(2008, 1, 1, 9, 30, 5));
    EXPECT_TRUE(isNow(IntToDateTime(0, 0, -1)));
}

TEST(DateTimeFunc, DottedFormsPadEveryPart) {
    const QDateTime dt = at(2016, 5, 1, 4, 3, 9);
    EXPECT_EQ(DateToStrSep(u'.', dt), "2016.05.01");
    EXPECT_EQ(DateToStrSep(u'-', dt), "2016-05-01");
    EXPECT_EQ(TimeToStrSep(u':', dt), "04:03:09");
    EXPECT_EQ(TimeToStrSep(u'h', dt), "04h03h09");
    EXPECT_EQ(DateTimeToStrSep(u'.', dt), "2016.05.01 04:03:09");
    EXPECT_EQ(DateTimeToStrSep(u'/', at(987, 12, 31, 23, 59, 59)), "0987/12/31 23:59:59");
}

struct ParseCase {
    const char* label;
    const char* text;
    bool endOfDay;
    QDateTime expected; // invalid: the current date plus expectedTime
    QTime expectedTime;
};

class StrToDateTimeSepTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToDateTimeSepTest, ReadsTheDottedForm) {
    const ParseCase& c = GetParam();
    const QDateTime result = StrToDateTimeSep(c.text, c.endOfDay);
    if (c.expected.isValid()) {
        EXPECT_EQ(result, c.expected);
    } else {
        const QDateTime expected = QDateTime::currentDateTime().addMSecs(c.expectedTime.msecsSinceStartOfDay());
        EXPECT_LE(qAbs(result.secsTo(expected)), 5) << qPrintable(result.toString(Qt::ISODate));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateTimeSepTest,
    ::testing::Values(ParseCase{"DateOnlyEndOfDay", "2016.5.31", true, at(2016, 5, 31, 23, 59, 59), {}},
                      ParseCase{"DateOnlyStartOfDay", "2016.5.31", false, at(2016, 5, 31), {}},
                      ParseCase{"ShortHour", "2016.05.31 9:30:05", false, at(2016, 5, 31, 9, 30, 5), {}},
                      ParseCase{"TwoBlanks", "2016.05.31  9:30:05", false, at(2016, 5, 31, 9, 30, 5), {}},
                      ParseCase{"BlanksInTheTime", "2016.05.31 9: 30 :5", false, at(2016, 5, 31, 9, 30, 5), {}},
                      ParseCase{"FullForm", "2016.05.31 14:03:09", true, at(2016, 5, 31, 14, 3, 9), {}},
                      ParseCase{"BadTimeIsMidnight", "2016.05.31 25:00:00", false, at(2016, 5, 31), {}},
                      ParseCase{"ShortTimeIsMidnight", "2016.05.31 9:30", false, at(2016, 5, 31), {}},
                      ParseCase{"NoSuchDate", "2016.02.30", false, {}, QTime(0, 0)},
                      ParseCase{"TooFewParts", "2016.05", true, {}, QTime(23, 59, 59)},
                      ParseCase{"NotNumbers", "yyyy.mm.dd 10:00:00", false, {}, QTime(10, 0)},
                      ParseCase{"Empty", "", false, {}, QTime(0, 0)}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

TEST(DateTimeFunc, DottedFormRoundTrips) {
    const QDateTime dt = at(2023, 11, 7, 18, 45, 1);
    EXPECT_EQ(StrToDateTimeSep(DateTimeToStrSep(u'.', dt), false), dt);
}

class PinLocalTimeZoneTest : public TestEnv {};

// The zone file is named once where TZ was unset: the same zone for the C library and for Qt.
TEST_F(PinLocalTimeZoneTest, AnUnsetZoneNamesTheZoneFile) {
    unsetEnv("TZ");
    tzset();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    const qint64 stored = IntToDateTime(20160531, 140309, -1).toMSecsSinceEpoch();
    PinLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), ":/etc/localtime");
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
    EXPECT_EQ(IntToDateTime(20160531, 140309, -1).toMSecsSinceEpoch(), stored);
}

TEST_F(PinLocalTimeZoneTest, AZoneThatIsSetStays) {
    for (const char* zone : {"Europe/Berlin", ""}) {
        setEnv("TZ", QString::fromLatin1(zone));
        PinLocalTimeZone();
        EXPECT_EQ(qgetenv("TZ"), zone);
    }
    tzset();
}

// A stored point in time on a day on which the clock changes to or from summer time, in the zone of that change.
struct ZoneCase {
    const char* label;
    const char* zone;
    int date; // yyyymmdd
    int time; // hhnnss
    bool midnightExists;
    QTime expected; // the wall-clock time that comes back
};

class DateTimeZoneTest : public TestEnv, public ::testing::WithParamInterface<ZoneCase> {
protected:
    void SetUp() override {
        TestEnv::SetUp();
        setEnv("TZ", QString::fromLatin1(GetParam().zone));
        tzset();
    }
    void TearDown() override {
        TestEnv::TearDown();
        tzset();
    }
};

// Dates come back on their own day at the stored wall-clock time, also when summer time starts at midnight and the
// day has no 00:00. A time that the clock skips lands as far after the change as it lies after the skipped start.
TEST_P(DateTimeZoneTest, StoredTimesKeepTheirWallClockTime) {
    const ZoneCase& c = GetParam();
    const QDate date = IntToDate(c.date, -1).date();
    // The zone must have taken effect in this process, or the case would test nothing.
    ASSERT_EQ(date.startOfDay().time() == QTime(0, 0), c.midnightExists) << c.zone;

    const QDateTime fromInts = IntToDateTime(c.date, c.time, -1);
    EXPECT_EQ(fromInts.date(), date);
    EXPECT_EQ(fromInts.time(), c.expected) << qPrintable(fromInts.toString(Qt::ISODate));

    const QString text =
        date.toString(QStringLiteral("yyyy.MM.dd ")) + IntToTime(c.time).toString(QStringLiteral("hh:mm:ss"));
    const QDateTime fromText = StrToDateTimeSep(text, false);
    EXPECT_EQ(fromText, fromInts) << qPrintable(text);
}

// A date and a wall-clock time given apart become their digits as they are, even where the zone has no such moment.
TEST_P(DateTimeZoneTest, AWallClockTimeGivesItsOwnDigits) {
    const ZoneCase& c = GetParam();
    const QDate date = QDate::fromString(QString::number(c.date), QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(DateToInt(0, date, IntToTime(c.time)), c.date);
    EXPECT_EQ(TimeToInt(IntToTime(c.time)), c.time);
}

INSTANTIATE_TEST_SUITE_P(
    SummerTime, DateTimeZoneTest,
    ::testing::Values(ZoneCase{"CairoMorning", "Africa/Cairo", 20240426, 103000, false, QTime(10, 30)},
                      ZoneCase{"CairoFirstHour", "Africa/Cairo", 20240426, 10000, false, QTime(1, 0)},
                      ZoneCase{"CairoLastSecond", "Africa/Cairo", 20240426, 235959, false, QTime(23, 59, 59)},
                      ZoneCase{"CairoMidnight", "Africa/Cairo", 20240426, 0, false, QTime(1, 0)},
                      ZoneCase{"CairoSkippedHalfHour", "Africa/Cairo", 20240426, 3000, false, QTime(1, 30)},
                      ZoneCase{"SantiagoMorning", "America/Santiago", 20240908, 103000, false, QTime(10, 30)},
                      ZoneCase{"HavanaEvening", "America/Havana", 20240310, 183005, false, QTime(18, 30, 5)},
                      ZoneCase{"BerlinSkippedHour", "Europe/Berlin", 20240331, 23000, true, QTime(3, 30)},
                      ZoneCase{"BerlinAfterTheChange", "Europe/Berlin", 20240331, 103000, true, QTime(10, 30)},
                      ZoneCase{"BerlinAutumn", "Europe/Berlin", 20241027, 103000, true, QTime(10, 30)},
                      ZoneCase{"UtcMorning", "UTC", 20240426, 103000, true, QTime(10, 30)}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.label); });

} // namespace
