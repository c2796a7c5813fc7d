#include "ProfileFile.h"

#include "support/AnsiCodePage.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

// The text reaches SimpleIni as checked UTF-8 already (see toUtf8), so it needs no converter of its own.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION // the template code, compiled here once
#include <SimpleIni.h>

struct ProfileFile::Data {
    CSimpleIniA ini{true /*UTF-8*/, true /*multiple keys: the first one counts*/, false};
};

namespace {

// The file's text as UTF-8, whatever form it came in.
QByteArray toUtf8(const QByteArray& raw) {
    if (raw.startsWith("\xff\xfe")) {
        QStringDecoder utf16(QStringConverter::Utf16LE);
        const QString text = utf16.decode(raw.mid(2));
        return text.toUtf8();
    }
    const QByteArray body = raw.startsWith("\xef\xbb\xbf") ? raw.mid(3) : raw;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString checked = utf8.decode(body);
    if (!utf8.hasError())
        return body;
    return FromAnsi(body, GetAnsiCodePage()).toUtf8();
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace

ProfileFile::ProfileFile(const QString& path) : FData(std::make_unique<Data>()), FPath(path) {
    FData->ini.SetQuotes(true);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = toUtf8(file.readAll());
    FLoaded = FData->ini.LoadData(data.constData(), size_t(data.size())) >= 0;
}

ProfileFile::~ProfileFile() = default;

QStringList ProfileFile::sections() const {
    CSimpleIniA::TNamesDepend names;
    FData->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& n : names)
        out.append(QString::fromUtf8(n.pItem));
    return out;
}

QStringList ProfileFile::keys(const QString& section) const {
    CSimpleIniA::TNamesDepend names;
    FData->ini.GetAllKeys(utf8(section).constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    // The reader matches keys in ASCII letters only; names that differ in other letters' case count as one too.
    // The first of them in file order stays; a set of the case-folded names keeps this linear in the keys.
    QStringList out;
    QSet<QString> seen;
    seen.reserve(qsizetype(names.size()));
    for (const auto& n : names) {
        const QString name = QString::fromUtf8(n.pItem);
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.append(name);
    }
    return out;
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const {
    return FData->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr) != nullptr;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& def) const {
    const char* v = FData->ini.GetValue(utf8(section).constData(), utf8(key).constData(), nullptr);
    return v ? QString::fromUtf8(v) : def; // the reader has removed blanks and quotes around it
}

int ProfileFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString v = readString(section, key, QString());
    qsizetype end = 0;
    if (end < v.size() && (v[end] == u'-' || v[end] == u'+'))
        ++end;
    const qsizetype digitsFrom = end;
    while (end < v.size() && v[end].isDigit() && v[end].unicode() < 128)
        ++end;
    if (end == digitsFrom)
        return def;
    bool ok = false;
    const int n = v.left(end).toInt(&ok);
    return ok ? n : def;
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    // An existing key keeps the spelling it has in the file.
    QString spelling = key;
    for (const QString& existing : keys(section))
        if (existing.compare(key, Qt::CaseInsensitive) == 0)
            spelling = existing;
    FData->ini.SetValue(utf8(section).constData(), utf8(spelling).constData(), utf8(value).constData(), nullptr,
                        true /*replace the existing value*/);
}

bool ProfileFile::save() {
    std::string out;
    if (FData->ini.Save(out, false) < 0)
        return false;
    QSaveFile file(FPath);
    return file.open(QIODevice::WriteOnly) && file.write(out.data(), qint64(out.size())) == qint64(out.size()) &&
           file.commit();
}
