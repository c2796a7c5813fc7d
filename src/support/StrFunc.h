#pragma once

#include <QString>
#include <QStringList>

// Small text operations whose exact results other modules rely on.

// The first maxLen UTF-16 units of the text, one fewer when the cut would keep half of a character beyond the Basic
// Multilingual Plane.
QString CutText(const QString& text, qsizetype maxLen);
// Pieces between whole, case-sensitive occurrences of sep; the last piece is kept even when empty ("a,b," gives
// three). An empty text gives no pieces.
QStringList SplitStr(const QString& text, const QString& sep, bool trim);
// A new unique identifier of len characters: "G" (with gPrefix) or a random letter A-Z, then the last len-1 of the
// 32 hexadecimal digits of a new GUID.
QString NewGuidStr(bool gPrefix, int len);
// Fills the "%s" and "%d" placeholders of a format in order with the texts given; placeholders beyond them and
// any "%" that the texts bring in stay as they are.
QString FormatText(const QString& format, const QStringList& args);
