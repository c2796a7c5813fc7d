/*
 * Works on folder and file names as plain strings, treating "/" and "\" alike. IsRelativePath
 * sorts out absolute paths first; ResolveRelativePath then decodes web-address escapes and walks
 * "." and ".." steps through the unnamed helpers. Those helpers call back into ParentDir and the
 * trailing-separator functions. The folder operations at the end act on the file system through
 * Qt.
 */
#include "PathFunc.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

bool isSep(QChar c) { return c == u'/' || c == u'\\'; }

bool hasDrive(const QString& p) { return p.size() >= 2 && p[1] == u':' && p[0].isLetter(); }

// A path that mixes both styles, or uses neither, gets "/".
QChar separatorFor(const QString& path) {
    return (path.contains(u'\\') && !path.contains(u'/')) ? QChar(u'\\') : QChar(u'/');
}

// The root of a folder: "D:\" for a drive, "/" for a path from the file system's root, and for a network path
// ("\\server\share\...") the part up to the first separator from its tenth character on.
QString rootOf(const QString& folder) {
    if (hasDrive(folder))
        return folder.left(2) + u'\\';
    if (folder.startsWith(u'/') && !folder.startsWith(QLatin1String("//")))
        return QStringLiteral("/");
    // When no separator is found from index 9 on, the whole folder is its own root.
    for (qsizetype i = 9; i < folder.size(); ++i)
        if (isSep(folder[i]))
            return folder.left(i + 1);
    return folder;
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// "+" to a blank, "%hh" to the character of that code; a "%" before two characters that are not hexadecimal is
// dropped and the characters stay.
QString decodeAsWebAddress(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'+') {
            out += u' ';
        } else if (c == u'%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]);
            const int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += QChar(hi * 16 + lo);
                i += 2;
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString resolveDecoded(const QString& base, const QString& p) {
    if (p.isEmpty())
        return base;
    // Base "D:\Data" with "\x" gives root "D:\", cut to "D:", plus "\x" = "D:\x".
    if (isSep(p[0]))
        return ExcludeTrailingSlash(rootOf(base)) + p;
    // Each ".\" step is dropped and each "..\" step climbs one folder, recursively: base "/a/b"
    // with "../c" gives "/a", then "/a/c".
    if (p.startsWith(u'.') && p.size() >= 2 && isSep(p[1]))
        return resolveDecoded(base, p.mid(2));
    if (p.startsWith(QLatin1String("..")) && p.size() >= 3 && isSep(p[2]))
        return resolveDecoded(ParentDir(base), p.mid(3));
    return IncludeTrailingSlash(base) + p;
}

} // namespace

QString IncludeTrailingSlash(const QString& path) {
    if (path.isEmpty() || isSep(path.back()))
        return path;
    return path + separatorFor(path);
}

QString ExcludeTrailingSlash(const QString& path) {
    if (path.size() > 1 && isSep(path.back()))
        return path.chopped(1);
    return path;
}

bool IsRelativePath(const QString& path) {
    if (path.startsWith(u'/'))
        return false;
    // A path with a colon is absolute unless it begins with "\" or one of the prefixes below.
    // Without a colon, only a leading "/" makes a path absolute.
    if (!path.contains(u':'))
        return true;
    if (path.startsWith(u'\\'))
        return true;
    for (const char* prefix : {"./", ".\\", "../", "..\\"})
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

QString MakeRelativePath(const QString& base, const QString& path) {
    // The comparison ignores case, so "C:\Data" and "c:\data" give an empty result.
    if (base.compare(path, Qt::CaseInsensitive) == 0)
        return {};
    const QString relative = QDir(base).relativeFilePath(path);
    if (relative.isEmpty() || ExcludeTrailingSlash(relative) == QLatin1String(".."))
        return path;
    return relative;
}

QString ResolveRelativePath(const QString& base, const QString& path) {
    if (path.isEmpty())
        return base;
    if (!IsRelativePath(path))
        return path;
    return resolveDecoded(base, decodeAsWebAddress(path));
}

QString ExpandRelativeFile(const QString& base, const QString& file) {
    if (!IsRelativePath(file))
        return file;
    // Backslashes become "/" before resolving, so the result uses "/" throughout: base "/a" with
    // "b\..\c" gives "/a/c".
    return QDir::cleanPath(QDir(base).absoluteFilePath(QString(file).replace(u'\\', u'/')));
}

QString ParentDir(const QString& path) {
    // "/data/docs/" gives "/data" and "D:\x" gives "D:". "a", which has no separator, and
    // "\\server" come back unchanged.
    const QString p = ExcludeTrailingSlash(path);
    qsizetype last = p.size() - 1;
    while (last >= 0 && !isSep(p[last]))
        --last;
    if (last == 0 && p.startsWith(u'/') && p.size() > 1)
        return QStringLiteral("/"); // the parent of a folder just below the file system's root
    if (last <= 0 || isSep(p[last - 1]))
        return path;
    return p.left(last);
}

QString CleanFileTitle(const QString& name, const QString& blankName) {
    QString s = name;
    s.remove(QLatin1String("http://"), Qt::CaseInsensitive);
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        s.replace(c, u' ');
    s.truncate(254);
    s.remove(u'\'');
    if (s.trimmed().isEmpty())
        s = blankName;
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

bool ForceDir(QString& folder) {
    // "data.." becomes "data"; a name made only of dots becomes empty and gives false.
    while (folder.endsWith(u'.'))
        folder.chop(1);
    return !folder.isEmpty() && (QFileInfo(folder).isDir() || QDir().mkpath(folder));
}

QString UniqueDirName(const QString& prefix, const QString& base, const std::function<int()>& draw) {
    const QString stem = IncludeTrailingSlash(base) + prefix + u'$';
    QString candidate;
    do {
        // bounded(99999) yields 0 to 99998, so prefix "tmp" and base "/t" give names like
        // "/t/tmp$4711".
        candidate = stem + QString::number(draw ? draw() : QRandomGenerator::global()->bounded(99999));
    } while (QFileInfo::exists(candidate));
    return candidate;
}

bool DeleteFolderTree(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return false;
    // A folder without write permission keeps its entries: give it back to its owner first.
    if (!info.isWritable())
        QFile::setPermissions(folder, info.permissions() | QFile::WriteOwner | QFile::ExeOwner);
    bool all = true;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Linked folders are removed as links and not followed, so nothing outside the tree is
        // deleted.
        if (entry.isDir() && !entry.isSymLink())
            all = DeleteFolderTree(entry.absoluteFilePath()) && all;
        else
            all = QFile::remove(entry.absoluteFilePath()) && all;
    }
    return QDir().rmdir(folder) && all;
}

QString WriteFileAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // When the open or the write fails, commit is never called and the QSaveFile drops its
    // temporary copy, leaving the target as it was. errorString then holds the cause.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return QString();
    return file.errorString();
}

QString GetTempDir() {
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}
