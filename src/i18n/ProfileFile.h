#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A profile (INI) file read and written the way the language files expect: section and key names match without
// regard to letter case, values come back without surrounding blanks (and without surrounding quotes), keys keep
// their file order, and the first of two equal keys wins. Files are UTF-8 (with or without a byte-order mark) or
// UTF-16LE with a byte-order mark; a file that is neither is read in the system's ANSI code page. Written files
// are UTF-8.
class ProfileFile {
public:
    explicit ProfileFile(const QString& path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const QString& path() const { return FPath; }
    // False when the file does not exist or cannot be read.
    bool isLoaded() const { return FLoaded; }

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    // The leading decimal digits of the value (with a sign), as the platform's profile reading does; def when the
    // key is absent or its value does not begin with a number.
    int readInteger(const QString& section, const QString& key, int def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    // Writes the file (all at once); false when it cannot be written.
    bool save();

private:
    struct Data;
    std::unique_ptr<Data> FData;
    QString FPath;
    bool FLoaded = false;
};
