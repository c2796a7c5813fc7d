#include "LanTemplate.h"

#include <QRegularExpression>

#include "ProfileFile.h"

QString EncodeCrText(const QString& text) {
    // Every line break, whichever form it takes: a raw one would end the key's line in the file.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    return QString(text).replace(lineBreak, QStringLiteral("#cr#"));
}

void WriteIniIfEmpty(ProfileFile& file, const QString& section, const QString& key, const QString& value) {
    if (file.readString(section, key, QString()).trimmed().isEmpty())
        file.writeString(section, key, value);
}
