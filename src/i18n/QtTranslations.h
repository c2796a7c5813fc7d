#pragma once

#include <QString>

// Qt's own texts (the buttons of message boxes, the file dialog, the text boxes' menus) in the console's language:
// Qt's translation for the locale of the language, installed in place of the one before. A locale that is empty,
// or one Qt has no translation for (English among them), leaves Qt's built-in English texts. Returns whether a
// translation is in use afterwards.
bool UseQtTranslations(const QString& locale);
