#pragma once

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

// The console's main window: dialogs that open while it is there are centred on it.
void SetMainForm(QWidget* mainForm);
QWidget* MainForm();

// Prepares a window when it is created: its font, its place (a window tagged 9 in the middle of the screen, others
// in the middle of the main window), the default and cancel buttons ("btnOK"/"btnSearch", "btnCancel"/"btnClose"),
// and every text the forms file holds for it (the section named after the window). charset -1 leaves character
// sets alone; any other number is kept on the window and its components as the property "charSet".
void ApplyLanguage(QWidget* window, const QString& formsFile, const std::optional<QFont>& defFont, int charset);

// Writes the window's texts into a forms file as a template for translators: the section "Info" (with the tag as
// "AppToke" when one is given) and the window's section, leaving every key that already has a value alone.
void GenerateLanguageFile(QWidget* window, const QString& formsFile, const QString& tag);
