#include "LanTemplate.h"

#include "ProfileFile.h"

QString EncodeCrText(const QString& text) {
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String("#cr#"));
}

void WriteIniIfEmpty(ProfileFile& file, const QString& section, const QString& key, const QString& value) {
    if (file.readString(section, key, QString()).trimmed().isEmpty())
        file.writeString(section, key, value);
}
