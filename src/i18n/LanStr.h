#pragma once

#include <QString>

// Texts by key. Until the language files are loaded every lookup gives its default.

// The text for key (keys match without regard to letter case), or def when there is none; every "%AppName%"
// (any letter case) becomes productName.
QString LookupLanStr(const QString& key, const QString& productName, const QString& def);
// LookupLanStr with this console's name as the product name.
QString GetLanStr(const QString& key, const QString& def = QString());
