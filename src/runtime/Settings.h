#pragma once

#include "MyTypes.h"

#include <limits>
#include <variant>

class Registry;

// The user's options in the settings key "Software\Qir Paperwell Manager".

// The simple options: each is one value of the key, read and written by walking one table. The font, the language
// files, the printer settings, the theme and the connection history have stores of their own.
enum class OptionKind {
    Bool,  // an integer value, anything but 0 is true
    Int,   // an integer value; a number outside the row's range reads as the default
    Secret // a string value kept enciphered; an empty one reads as the default
};
enum class OptionSaving {
    Always,   // written at every exit
    WhenAsked // written at exit only when SaveSettingsWhenExit is on
};
using OptionValue = std::variant<bool, qint32, QString>;

// Where the console keeps an option's value while it runs: a field of TUserOptions or a getter and setter.
struct OptionField {
    OptionValue (*get)(const TUserOptions&);
    void (*set)(TUserOptions&, const OptionValue&);
};

struct OptionRow {
    const char* key;
    OptionKind kind;
    OptionValue def; // of the kind's type: bool, qint32, QString (the plain text of a secret)
    OptionSaving saving;
    OptionField field;
    qint32 lowest = std::numeric_limits<qint32>::min();
    qint32 highest = std::numeric_limits<qint32>::max();
};

// The simple options in the order they are written.
const QList<OptionRow>& OptionTable();

// At program start: the caption, the theme, the run-version check, the options (with "LoginTimeout", the seconds a
// connection attempt may take, and "QueryTimeout", the seconds a request may wait for the server's answer), the
// language (chosen and loaded), the connection history. Values of the wrong kind are deleted and read as their
// defaults. Returns what of the language files could not be used, for the start-up to show.
QStringList LoadSettings();
// For a program that reads no other option (the command line): "LoginTimeout" and "QueryTimeout" alone.
void LoadConnectionSettings();
// At exit: the theme; the language choice and "SaveSettingsWhenExit" always; the other options only when
// SaveSettingsWhenExit is on; the connection history always. Returns the server databases ("server.database")
// whose password was not saved, as it would not read back as it is.
QStringList SaveSettings();

// A language file's path as stored: relative to the language folder where it can be.
QString LanguageFileForStorage(const QString& file, const QString& languageDir);
