#pragma once

#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The console's main window: dialogs that open while it is there are centred on it.
void SetMainForm(QWidget* mainForm);
QWidget* MainForm();
// The main window has finished its first showing. Until then dialogs stand in the middle of the screen
// (PlaceDialog).
void SetMainFormReady(bool ready);
// Tags the dialog 9 (the middle of the screen) while the main window is not ready, else 0; ApplyLanguage places it.
void PlaceDialog(QWidget* dialog);

// Prepares a window when it is created: its font, its place (a window tagged 9 in the middle of the screen, others
// in the middle of the main window), the default and cancel buttons ("btnOK"/"btnSearch", "btnCancel"/"btnClose"),
// and every text the forms file holds for it (the section named after the window). charset -1 leaves character
// sets alone; any other number is kept on the window and its components as the property "charSet".
void ApplyLanguage(QWidget* window, const QString& formsFile, const std::optional<QFont>& defFont, int charset);

// The forms language that every window takes when it is made: the forms file, the default font and the character
// set. The console names once where it comes from (its options); until then windows keep their built-in texts.
struct TFormsLanguage {
    QString FormsFile;
    std::optional<QFont> DefFont;
    int CharSet = -1;
};
using TFormsLanguageSource = std::function<TFormsLanguage()>;
// Installs the source and returns the one it replaces; an empty source means no forms file, font or character set.
TFormsLanguageSource SetFormsLanguageSource(TFormsLanguageSource source);
TFormsLanguage FormsLanguage();
// ApplyLanguage with the current forms language.
void ApplyFormsLanguage(QWidget* window);

// Writes the window's texts into a forms file as a template for translators: the section "Info" (with the tag as
// "AppToke" when one is given) and the window's section, leaving every key that already has a value alone.
void GenerateLanguageFile(QWidget* window, const QString& formsFile, const QString& tag);
