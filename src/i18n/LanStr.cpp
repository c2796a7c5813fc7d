/*
 * Keeps the text table, the message-box captions and the system folder names in function-local
 * statics, each built on first use. SetLanguageStrs replaces the table and then rebuilds the
 * captions and folder names from it, so these only follow a language after that call. Lookups scan
 * the table in order, comparing lower-case keys, decode the markers and put in the product name.
 */
#include "LanStr.h"

#include "support/ProductInfo.h"

namespace {

TLanCaptions& captions() {
    static TLanCaptions c;
    return c;
}

QStringList& sysFolderNames() {
    // Starts as 21 blanks, so SysFolderName gives " " before any language is set.
    static QStringList names(SysFolderCount, QStringLiteral(" "));
    return names;
}

QString withProductName(QString text, const QString& productName) {
    return text.replace(QLatin1String("%AppName%"), productName, Qt::CaseInsensitive);
}

// The captions' defaults: Simplified Chinese on a system whose OEM code page is 936, English elsewhere.
void refreshCaptions() {
    const bool chinese = GetOEMCodePage() == 936;
    auto caption = [chinese](const char* key, const char16_t* zh, const char* en) {
        return LookupLanStr(QLatin1String(key), QString(), chinese ? QString::fromUtf16(zh) : QLatin1String(en));
    };
    TLanCaptions& c = captions();
    c.DlgTip = caption("DlgTip", u"提示", "Tip");
    c.DlgDebug = caption("DlgDebug", u"调试", "Debug");
    c.DlgInfo = caption("DlgInfo", u"信息", "Information");
    c.DlgQuery = caption("DlgQuery", u"确认", "Confirm");
    c.DlgWarning = caption("DlgWarning", u"警告", "Warning");
    c.DlgError = caption("DlgError", u"错误", "Error");
    c.DlgAbout = caption("DlgAbout", u"关于", "About");
}

void refreshSysFolderNames() {
    for (int n = 0; n < SysFolderCount; ++n)
        sysFolderNames()[n] = GetLanStr(QStringLiteral("SysFolderName") + QString::number(n), QStringLiteral(" "));
}

} // namespace

QList<TLanguageStr>& LanguageStrs() {
    static QList<TLanguageStr> strs;
    return strs;
}

const TLanCaptions& LanCaptions() { return captions(); }

// An index outside 0 to 20, such as -1 or 21, gives an empty string rather than a blank.
QString SysFolderName(int n) { return (n >= 0 && n < SysFolderCount) ? sysFolderNames()[n] : QString(); }

QString DecodeLanMarkers(const QString& value) {
    QString s = value;
    // For example "#One#CR#Two#" becomes "One", a line break and "Two": the break first, then the
    // outer "#" signs.
    s.replace(QLatin1String("#cr#"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    if (s.endsWith(u'#'))
        s.chop(1);
    return s;
}

QString DecodeLanText(const QString& value) { return withProductName(DecodeLanMarkers(value), GetAppName()); }

QString LookupLanStr(const QString& key, const QString& productName, const QString& def) {
    // A linear scan of the whole table for each lookup; the first entry with an equal lower-case
    // key wins.
    const QString lcKey = key.toLower();
    for (const TLanguageStr& entry : LanguageStrs())
        if (entry.LcStrName == lcKey)
            return withProductName(DecodeLanMarkers(entry.StrValue), productName);
    // The default gets the product name but no marker decoding.
    return withProductName(def, productName);
}

QString GetLanStr(const QString& key, const QString& def) { return LookupLanStr(key, GetAppName(), def); }

void SetLanguageStrs(const QList<TLanguageStr>& strs) {
    LanguageStrs() = strs;
    refreshCaptions();
    refreshSysFolderNames();
}
