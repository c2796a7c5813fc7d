#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Folder and file names: separators, relative paths against a base folder, names fit for files, creating and
// removing folders, and the temporary folder. Both "/" and "\" count as separators, so that names written
// in either style are understood; a separator that is added follows the style of the path it is added to ("\"
// when the path uses only "\", otherwise "/").

QString IncludeTrailingSlash(const QString& path);
QString ExcludeTrailingSlash(const QString& path);

// False for an absolute path: one that begins with "/" (a path from the file system's root), or one with a drive
// ("D:\Data\x.dlg"). A path that begins with "\" is taken from the root of its base folder, and so is relative.
bool IsRelativePath(const QString& path);
// path relative to base ("..\" or "../" for paths outside it); empty when both name the same folder; path itself
// when no relative form exists.
QString MakeRelativePath(const QString& base, const QString& path);
// path resolved against base; an absolute path stays as it is. path is first decoded as in web addresses ("+" is
// a blank, "%41" is "A"); the base folder is the program's own and is taken literally.
QString ResolveRelativePath(const QString& base, const QString& path);
// A relative file name made absolute against base, with "." and ".." resolved; an absolute one unchanged.
QString ExpandRelativeFile(const QString& base, const QString& file);
// Everything before the last separator (after dropping a final one); the path itself when it has no parent.
QString ParentDir(const QString& path);

// A name usable as a title or file name: "http://" removed, the characters \ / : * ? " < > | as blanks, at most
// 254 characters, no single quotes, no trailing blanks; a name left blank becomes blankName (the caller's text for
// "not named").
QString CleanFileTitle(const QString& name, const QString& blankName);
// Creates the folder with its missing parents. Trailing "." characters are removed from the name first (the
// caller's variable keeps the shorter name). False when the folder cannot be made; the caller tells the user
// (i18n/ui/ErrorTexts.h) where that matters.
bool ForceDir(QString& folder);
// base, prefix, "$" and a random number 0-99998, drawn again while a folder of that name exists. draw replaces
// the random numbers (for tests).
QString UniqueDirName(const QString& prefix, const QString& base, const std::function<int()>& draw = {});
// Removes the folder with everything in it, hidden and read-only entries included, going on past failures;
// false when anything could not be removed.
bool DeleteFolderTree(const QString& folder);
// Writes the file in one step: a reader sees the old content or the new, never a part, and a failed write leaves the
// old file as it was. The reason when it could not, empty when it worked.
QString WriteFileAtomically(const QString& path, const QByteArray& content);

// The temporary folder: TEMP as it is when set, else the system's.
QString GetTempDir();
