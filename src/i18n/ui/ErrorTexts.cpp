/*
 * Builds error texts by looking each one up in the current language's table, with an English
 * default, and putting the folder or file name in place of "%s".
 */
#include "ErrorTexts.h"

#include "i18n/LanStr.h"
#include "support/ui/ShellExec.h"

QString CreateDirErrorText(const QString& folder) {
    // Every "%s" is replaced. Example: the default text with folder "C:/Out" gives "Can not create
    // directory : C:/Out."
    return LookupLanStr(QStringLiteral("CreateDirError"), QString(), QStringLiteral("Can not create directory : %s."))
        .replace(QLatin1String("%s"), folder);
}

QString ShellErrorText(int errorNumber, const QString& file) {
    QString text;
    switch (errorNumber) {
    case 0:
        return QString();
    case ShellError::OutOfMemory:
        text = LookupLanStr(QStringLiteral("OutOfMemory"), QString(), QStringLiteral("Out of memory."));
        break;
    case ShellError::FileNotFound:
        // The English defaults hold no "%s", so the file name appears only when a translation asks
        // for it.
        text = LookupLanStr(QStringLiteral("FileNotFound"), QString(), QStringLiteral("File does not exists"));
        break;
    case ShellError::PathNotFound:
        text = LookupLanStr(QStringLiteral("FolderNotFound"), QString(), QStringLiteral("Folder does not exists"));
        break;
    case ShellError::BadFormat:
        text = LookupLanStr(QStringLiteral("WrongFormatEXE"), QString(), QStringLiteral("Wrong format in EXE"));
        break;
    default:
        // Numbers not listed bypass the table and the file name: 42 gives "ShellExecute Error No:
        // 42".
        return QStringLiteral("ShellExecute Error No: ") + QString::number(errorNumber);
    }
    return text.replace(QLatin1String("%s"), file);
}
