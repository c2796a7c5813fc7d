#include "Theme.h"

#include "RegValues.h"

#include <cctype>
#include <optional>

namespace {

struct ColorField {
    const char* name;
    quint32 TMyTheme::*field;
    quint32 readDefault;
};

constexpr ColorField Colors[] = {
    {"InterfaceColor", &TMyTheme::InterfaceColor, 16774645}, {"ClientColor", &TMyTheme::ClientColor, 16777215},
    {"DefDocColor", &TMyTheme::DefDocColor, 16777215},       {"FolderTreeColor", &TMyTheme::FolderTreeColor, 16777215},
    {"ExampleColor", &TMyTheme::ExampleColor, 16777215},     {"WordColor", &TMyTheme::WordColor, 16777215},
};

QString& selectedSkin() {
    static QString name = DefaultSkinName;
    return name;
}

} // namespace

TMyTheme& CurTheme() {
    static TMyTheme theme = [] {
        TMyTheme t;
        InitTheme(t);
        return t;
    }();
    return theme;
}

void InitTheme(TMyTheme& theme) {
    theme.ThemeName = DefaultSkinName;
    theme.InterfaceColor = 16251383;
    theme.ClientColor = 16777215;
    theme.DefDocColor = 16777215;
    theme.FolderTreeColor = 16777215;
    theme.ExampleColor = 0;
    theme.WordColor = 0;
    theme.ThemeDir.clear();
}

void LoadTheme(TMyTheme& theme, const QString& keyPath, const QString& dataDir) {
    Registry reg;
    if (!reg.openKey(keyPath + QStringLiteral("\\Theme"), true))
        return;
    theme.ThemeName = reg.readString(QStringLiteral("ThemeName")).value_or(QString());
    for (const ColorField& c : Colors)
        theme.*c.field = quint32(ReadIntDef(reg, QLatin1String(c.name), qint32(c.readDefault), true));
    theme.ThemeDir = dataDir + QStringLiteral("/Skins");
}

void SaveTheme(const TMyTheme& theme, const QString& keyPath) {
    Registry reg;
    if (!reg.openKey(keyPath + QStringLiteral("\\Theme"), true))
        return;
    reg.writeString(QStringLiteral("ThemeName"), SelectedSkinName());
    for (const ColorField& c : Colors)
        reg.writeInteger(QLatin1String(c.name), qint32(theme.*c.field));
}

const QString& SelectedSkinName() { return selectedSkin(); }

void SetSelectedSkinName(const QString& name) { selectedSkin() = name; }

namespace {

bool isHexDigit(QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); }

// The run of hexadecimal digits from pos that Qt's reading of escapes looks at: at most seven, of which at most six
// count.
qsizetype hexRun(const QString& text, qsizetype pos) {
    qsizetype n = 0;
    while (pos + n < text.size() && n < 7 && isHexDigit(text[pos + n]))
        ++n;
    return n;
}

// The character that the hexadecimal digits from pos stand for, when their value fits in 16 bits.
std::optional<QChar> escapedChar(const QString& text, qsizetype pos, qsizetype digits) {
    bool ok = false;
    const ushort code = QStringView(text).mid(pos, qMin(digits, qsizetype(6))).toUShort(&ok, 16);
    return ok ? std::optional<QChar>(QChar(code)) : std::nullopt;
}

struct DecodedSheet {
    QString text;
    bool otherEscapes = false; // a backslash before something that is no hexadecimal digit
};

// Qt's reading of the escapes in one pass: an escape becomes its character, which is not read again; a backslash
// before no digit is kept (and noted), one before digits of a value above 16 bits is kept with its digits.
DecodedSheet decodeHexEscapes(const QString& in) {
    DecodedSheet out;
    out.text.reserve(in.size());
    qsizetype i = 0;
    while (i < in.size()) {
        if (in[i] != u'\\') {
            out.text.append(in[i++]);
            continue;
        }
        const qsizetype digits = hexRun(in, i + 1);
        const std::optional<QChar> c = digits > 0 ? escapedChar(in, i + 1, digits) : std::nullopt;
        out.otherEscapes = out.otherEscapes || digits == 0;
        if (c) {
            out.text.append(*c);
            i += 1 + qMin(digits, qsizetype(6));
        } else {
            out.text.append(in[i++]);
        }
    }
    return out;
}

QString sixDigitEscape(QChar c) { return QStringLiteral("\\%1").arg(c.unicode(), 6, 16, QLatin1Char('0')); }

} // namespace

QString DecodeSkinEscapes(const QString& styleSheet) {
    const DecodedSheet decoded = decodeHexEscapes(styleSheet);
    const QString& d = decoded.text;
    QString out;
    out.reserve(d.size());
    for (qsizetype j = 0; j < d.size(); ++j) {
        if (d[j] != u'\\') {
            out.append(d[j]);
            continue;
        }
        const qsizetype digits = hexRun(d, j + 1);
        if (decoded.otherEscapes && digits > 0) {
            // Before digits a backslash would start an escape. A second backslash keeps it as it is (Qt then
            // notes an escape of the other kind, as it has for this sheet) and itself stands for the first digit.
            out.append(u'\\' + sixDigitEscape(d[++j]));
        } else if (!decoded.otherEscapes && (digits == 0 || escapedChar(d, j + 1, digits))) {
            // Without escapes of the other kind a backslash must neither start an escape nor be one: it stays
            // escaped, and Qt does not read the character of an escape again.
            out.append(sixDigitEscape(u'\\'));
        } else {
            out.append(d[j]);
        }
    }
    return out;
}
