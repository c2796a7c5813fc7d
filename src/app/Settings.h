#pragma once

#include "MyTypes.h"

class Registry;

// The user's options in the settings key "Software\Qir Paperwell Manager".

// Reads the five "WindowProperty." values of an open key.
void LoadWindowProperty(Registry& reg, TMainWindowProperty& p);
void SaveWindowProperty(Registry& reg, const TMainWindowProperty& p);

// At program start: the caption, the theme, the run-version check, the options (with "LoginTimeout", the seconds a
// connection attempt may take), the language (chosen and loaded), the connection history. Values of the wrong kind
// are deleted and read as their defaults.
void LoadSettings();
// At exit: the theme; the language choice and "SaveSettingsWhenExit" always; the other options only when
// SaveSettingsWhenExit is on; the connection history always.
void SaveSettings();

// A language file's path as stored: relative to the language folder where it can be.
QString LanguageFileForStorage(const QString& file, const QString& languageDir);
