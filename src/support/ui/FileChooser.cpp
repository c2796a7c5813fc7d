/*
 * Holds one process-wide chooser hook, which uses Qt's save dialog until a test replaces it.
 */
#include "FileChooser.h"

#include <QFileDialog>

TFileChooserHooks& FileChooserHooks() {
    static TFileChooserHooks hooks{
        [](QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
            return QFileDialog::getSaveFileName(parent, caption, start, filter);
        }};
    return hooks;
}
