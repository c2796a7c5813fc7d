#pragma once

#include <QString>

// The console's colours and its skin. Colours are Windows colour values (00BBGGRR).
struct TMyTheme {
    QString ThemeName;
    quint32 InterfaceColor = 0; // background of every window
    quint32 ClientColor = 0;    // the main window's client area; lists and trees of the dialogs
    quint32 DefDocColor = 0;    // the other four are kept for the product's other programs
    quint32 FolderTreeColor = 0;
    quint32 ExampleColor = 0;
    quint32 WordColor = 0;
    QString ThemeDir; // the folder of skin files
};

inline const QString DefaultSkinName = QStringLiteral("Office 2007 Silver");

// The theme in force.
TMyTheme& CurTheme();
// The start values.
void InitTheme(TMyTheme& theme);
// Reads keyPath + "\Theme" (creating it when missing); colours of another kind are deleted and read as their
// defaults. The skin folder is dataDir/Skins.
void LoadTheme(TMyTheme& theme, const QString& keyPath, const QString& dataDir);
// Writes the theme with the skin that is selected at this moment (not the theme's ThemeName).
void SaveTheme(const TMyTheme& theme, const QString& keyPath);

// The skin selected at this moment. The skin engine of the windows keeps it; without windows it stays as set.
const QString& SelectedSkinName();
void SetSelectedSkinName(const QString& name);

// A skin's style sheet with Qt's hexadecimal escapes ("\41" or "\0041" for "A") already decoded, to be handed to
// Qt in place of the text: Qt decodes each escape by moving the whole rest of the sheet, which takes tens of seconds
// for a sheet of a few MB full of escapes (as icon-font characters are written), while this takes one pass. Qt
// reads the result exactly as it reads the text; only a backslash that an escape stands for, or one that would
// start an escape of its own, stays escaped.
QString DecodeSkinEscapes(const QString& styleSheet);
