#pragma once

#include "support/FontInfo.h"
#include "support/Theme.h"

#include <QColor>
#include <QFont>
#include <QStringList>

class QMenu;
class QWidget;

// The theme and the skins on the windows. A skin is a Qt style sheet over the Fusion style: the built-in ones
// ("Office 2007 Silver" first) and every "*.skn" file of the Skins folder, named after the file.

QColor WinColorToQColor(quint32 winColor);
quint32 QColorToWinColor(const QColor& color);

QFont ToQFont(const TFontInfo& font);
// The font's description with the given colour.
TFontInfo FromQFont(const QFont& font, qint32 color);

// The window's background becomes the theme's InterfaceColor.
void ApplyThemeColor(QWidget* window, const TMyTheme& theme);
// A list or tree view's background becomes the theme's ClientColor; so does a panel's, such as a group of boxes.
void ApplyClientColor(QWidget* view, const TMyTheme& theme);

// The names of the skins that can be selected: the built-in ones, then the loaded files.
QStringList SkinNames();
// Adds the skin files of the folder that match the mask (hidden files left out), then rebuilds the menu: one
// checkable entry per skin, the selected one checked. A missing folder adds nothing.
void LoadSkins(const QString& folder, const QString& mask, QMenu* group);
// Selects the skin (DefaultSkinName when the name is empty). An unknown name changes nothing.
void SetSkin(const QString& name);
