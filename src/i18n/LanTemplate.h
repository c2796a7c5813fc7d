#pragma once

#include <QString>

class ProfileFile;

// Line breaks ("\r\n") as "#cr#"; nothing else changes.
QString EncodeCrText(const QString& text);
// Writes the value only when the key's current value is blank (an absent key counts as blank).
void WriteIniIfEmpty(ProfileFile& file, const QString& section, const QString& key, const QString& value);
