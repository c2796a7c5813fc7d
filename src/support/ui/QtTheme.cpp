#include "QtTheme.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace {

// How far apart in lightness (0 to 255) a text and its background must be for the text to read well.
constexpr int MinTextContrast = 128;

struct SkinSource {
    QString name;
    QString path; // a resource or a file
};

QList<SkinSource>& skins() {
    static QList<SkinSource> list = [] {
        QList<SkinSource> builtIn;
        builtIn.append({DefaultSkinName, QStringLiteral(":/skins/") + DefaultSkinName + QStringLiteral(".qss")});
        const QStringList others =
            QDir(QStringLiteral(":/skins")).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
        for (const QString& file : others) {
            const QString name = QFileInfo(file).completeBaseName();
            if (name != DefaultSkinName)
                builtIn.append({name, QStringLiteral(":/skins/") + file});
        }
        return builtIn;
    }();
    return list;
}

const SkinSource* findSkin(const QString& name) {
    for (const SkinSource& s : skins())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QPointer<QMenu>& skinMenu() {
    static QPointer<QMenu> menu;
    return menu;
}

void rebuildMenu() {
    QMenu* menu = skinMenu();
    if (!menu)
        return;
    menu->clear();
    auto* group = new QActionGroup(menu);
    for (const SkinSource& s : skins()) {
        QAction* a = menu->addAction(s.name);
        a->setCheckable(true);
        a->setChecked(s.name == SelectedSkinName());
        group->addAction(a);
        QObject::connect(a, &QAction::triggered, menu, [name = s.name] { SetSkin(name); });
    }
}

} // namespace

QColor WinColorToQColor(quint32 c) { return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)); }

quint32 QColorToWinColor(const QColor& c) {
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QFont ToQFont(const TFontInfo& f) {
    QFont font(f.FaceName);
    font.setPointSize(qMax(1, f.pointSize()));
    // Windows and Qt weigh fonts on the same scale (400 regular, 700 bold); 0 means regular.
    font.setWeight(f.Weight > 0 ? QFont::Weight(qBound(100, int(f.Weight), 900)) : QFont::Normal);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

TFontInfo FromQFont(const QFont& font, qint32 color) {
    TFontInfo f;
    f.FaceName = font.family().left(31);
    f.setPointSize(font.pointSize() > 0 ? font.pointSize() : int(std::lround(font.pointSizeF())));
    f.Weight = font.weight();
    f.Italic = font.italic();
    f.Underline = font.underline();
    f.StrikeOut = font.strikeOut();
    f.Color = color;
    return f;
}

void ApplyThemeColor(QWidget* window, const TMyTheme& theme) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, WinColorToQColor(theme.InterfaceColor));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void ApplyClientColor(QWidget* view, const TMyTheme& theme) {
    const QColor client = WinColorToQColor(theme.ClientColor);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, client);
    // A panel (a group of boxes) has no view area: the panel itself stands on the colour. A skin whose texts would
    // not show on it (a dark one) paints its own backgrounds, and there the panel keeps the skin's.
    if (!qobject_cast<QAbstractScrollArea*>(view)) {
        view->ensurePolished();
        const QColor text = view->palette().color(QPalette::WindowText);
        const bool readable = std::abs(text.lightness() - client.lightness()) >= MinTextContrast;
        if (readable)
            palette.setColor(QPalette::Window, client);
        view->setAutoFillBackground(readable);
    }
    view->setPalette(palette);
}

QStringList SkinNames() {
    QStringList names;
    for (const SkinSource& s : skins())
        names.append(s.name);
    return names;
}

void LoadSkins(const QString& folder, const QString& mask, QMenu* group) {
    const QDir dir(folder);
    if (dir.exists()) {
        for (const QFileInfo& file : dir.entryInfoList({mask}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            const QString name = file.completeBaseName();
            if (!findSkin(name))
                skins().append({name, file.absoluteFilePath()});
        }
    }
    if (group)
        skinMenu() = group;
    rebuildMenu();
}

void SetSkin(const QString& name) {
    const SkinSource* skin = findSkin(name.isEmpty() ? DefaultSkinName : name);
    if (!skin)
        return;
    QFile file(skin->path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Style sheets draw on top of the Fusion style, which looks the same on every desktop.
    static const bool fusion = QApplication::setStyle(QStringLiteral("Fusion")) != nullptr;
    Q_UNUSED(fusion)
    qApp->setStyleSheet(DecodeSkinEscapes(QString::fromUtf8(file.readAll())));
    SetSelectedSkinName(skin->name);
    rebuildMenu();
}
