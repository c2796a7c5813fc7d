#pragma once

#include "MyTypes.h"

class Registry;

// The user's options in the settings key "Software\Qir Paperwell Manager".

// Reads the five "WindowProperty." values of an open key.
void LoadWindowProperty(Registry& reg, TMainWindowProperty& p);
void SaveWindowProperty(Registry& reg, const TMainWindowProperty& p);

// At program start: the caption, the theme, the run-version check, the options, the language (chosen and
// loaded). Values of the wrong kind are deleted and read as their defaults.
void LoadSettings();
// At exit: the theme; the language choice and "SaveSettingsWhenExit" always; the other options only when
// SaveSettingsWhenExit is on.
void SaveSettings();

// A language file's path as stored: relative to the language folder where it can be.
QString LanguageFileForStorage(const QString& file, const QString& languageDir);
