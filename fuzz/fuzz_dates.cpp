// The date parsers: the dotted date-time text of the settings and of server clocks, and the integer dates and times
// of the database. Any text and any integers give a date-time without a fault; a valid stored date and time read
// back as themselves.
#include "FuzzCheck.h"

#include "support/DateTimeFunc.h"

#include <cstring>

namespace {

qint32 takeInt(const uint8_t*& data, size_t& size) {
    qint32 v = 0;
    const size_t n = std::min(size, sizeof v);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    (void)StrToDateTimeSep(text, false);
    (void)StrToDateTimeSep(text, true);

    const qint32 d = takeInt(data, size);
    const qint32 t = takeInt(data, size);
    const qint32 fallback = takeInt(data, size);
    const QDateTime date = IntToDate(d, fallback);
    const QTime time = IntToTime(t);
    (void)IntToDateTime(d, t, fallback);

    // The stored forms: eight and six digits (of a longer number only the last ones count), and the zero point of
    // the date-times, 30 December 1899, stands for no date.
    const QDate asWritten(d / 10000, d / 100 % 100, d % 100);
    if (d > 0 && d <= 99991231 && d != 18991230 && asWritten.isValid())
        FUZZ_CHECK(DateToInt(0, date.date(), QTime(0, 0)) == d);
    if (t > 0 && t < 1000000 && QTime(t / 10000, t / 100 % 100, t % 100).isValid())
        FUZZ_CHECK(TimeToInt(time) == t);
    return 0;
}
