#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Texts by key: the text table of the current dialog language file, the message-box captions and the names of the
// system folders. Before a language is loaded every lookup gives its default and the captions are empty.

struct TLanguageStr {
    QString StrName;   // the key as written in the file
    QString LcStrName; // the key in lower case
    QString StrValue;  // the raw value, markers not yet decoded
};

// The text table, in file order.
QList<TLanguageStr>& LanguageStrs();

// The seven message-box captions.
struct TLanCaptions {
    QString DlgTip, DlgDebug, DlgInfo, DlgQuery, DlgWarning, DlgError, DlgAbout;
};
const TLanCaptions& LanCaptions();

inline constexpr int SysFolderCount = 21;
// The name of system folder n (0 to 20), "SysFolderName<n>" of the current language; a blank when it has none.
QString SysFolderName(int n);

// "#cr#" (any letter case) becomes a line break, then one leading and one trailing "#" are removed.
QString DecodeLanMarkers(const QString& value);
// DecodeLanMarkers, then every "%AppName%" (any letter case) becomes this console's name.
QString DecodeLanText(const QString& value);

// The text for key (keys match without regard to letter case; the first entry wins), decoded; def, undecoded,
// when the key is not in the table. Every "%AppName%" (any letter case) becomes productName.
QString LookupLanStr(const QString& key, const QString& productName, const QString& def);
// LookupLanStr with this console's name as the product name.
QString GetLanStr(const QString& key, const QString& def = QString());

// Replaces the text table with the entries of a section (key, raw value) in file order, then sets the captions
// and the system folder names from it.
void SetLanguageStrs(const QList<TLanguageStr>& strs);
