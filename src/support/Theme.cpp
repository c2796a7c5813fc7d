#include "Theme.h"

#include "RegValues.h"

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

void LoadTheme(TMyTheme& theme, const QString& keyPath, const QString& appDir) {
    Registry reg;
    if (!reg.openKey(keyPath + QStringLiteral("\\Theme"), true))
        return;
    theme.ThemeName = reg.readString(QStringLiteral("ThemeName")).value_or(QString());
    for (const ColorField& c : Colors)
        theme.*c.field = quint32(ReadIntDef(reg, QLatin1String(c.name), qint32(c.readDefault), true));
    theme.ThemeDir = appDir + QStringLiteral("/Skins");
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
