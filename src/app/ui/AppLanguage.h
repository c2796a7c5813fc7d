#pragma once

class QWidget;

// Switches to the language at this index of the Language menu (the lists of ListLanguages): the automatic choice
// is turned off, the language's files become the current ones, the main window takes their texts and the message
// texts are loaded. Other open windows keep their texts until they are made again.
void ReloadLanguage(QWidget* mainForm, int index);

// Windows take their forms file, font and character set from the user's options (once, at start).
void UseOptionsForForms();
