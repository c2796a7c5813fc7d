#pragma once

#include <QString>

// The words, in the console's language, for errors that support's functions report without words: a folder that
// ForceDir could not make, a file that ShellExec could not open.

// The "CreateDirError" text naming the folder.
QString CreateDirErrorText(const QString& folder);
// The text for a shell error number of ShellExec (support/ui/ShellExec.h): "OutOfMemory", "FileNotFound",
// "FolderNotFound", "WrongFormatEXE", else "ShellExecute Error No: " and the number; file fills a "%s" in the text.
// Empty for 0, the number of a file that was opened.
QString ShellErrorText(int errorNumber, const QString& file);
