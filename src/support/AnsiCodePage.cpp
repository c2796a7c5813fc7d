#include "AnsiCodePage.h"

#include "ProductInfo.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const char* encodingName(int ansiCodePage) {
    switch (ansiCodePage) {
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    default:
        return "windows-1252";
    }
}

} // namespace

int AnsiCodePageFor(int oemCodePage) { return (oemCodePage == 936 || oemCodePage == 950) ? oemCodePage : 1252; }

int GetAnsiCodePage() { return AnsiCodePageFor(GetOEMCodePage()); }

QByteArray ToAnsi(const QString& text, int ansiCodePage) {
    QStringEncoder whole(encodingName(ansiCodePage), QStringConverter::Flag::Stateless);
    QByteArray bytes = whole.encode(text);
    if (!whole.hasError())
        return bytes;
    // The converters disagree on the stand-in for a character they cannot hold; the code pages' own rule is "?".
    // Converting one character (or surrogate pair) at a time finds each of them.
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringEncoder one(encodingName(ansiCodePage), QStringConverter::Flag::Stateless);
        const QByteArray part = one.encode(QStringView(text).mid(i, len));
        bytes += one.hasError() ? QByteArray("?") : part;
        i += len - 1;
    }
    return bytes;
}

QString FromAnsi(const QByteArray& bytes, int ansiCodePage) {
    QStringDecoder dec(encodingName(ansiCodePage), QStringConverter::Flag::Stateless);
    return dec.decode(bytes);
}
