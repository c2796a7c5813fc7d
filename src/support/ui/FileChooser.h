#pragma once

#include <QString>

#include <functional>

class QWidget;

// How the windows ask for the name of a file to write: with the desktop's file dialog, which asks before it lets an
// existing file be replaced. Tests install their own answer.
struct TFileChooserHooks {
    // The file chosen, empty when the user cancelled. start is the suggested file, filter the kinds of file offered
    // ("CSV files (*.csv)").
    std::function<QString(QWidget* parent, const QString& caption, const QString& start, const QString& filter)>
        ChooseSaveFile;
};
TFileChooserHooks& FileChooserHooks();
