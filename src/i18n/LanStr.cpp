#include "LanStr.h"

#include "support/ProductInfo.h"

QString LookupLanStr(const QString& key, const QString& productName, const QString& def) {
    Q_UNUSED(key) // the text table arrives with the language files
    return QString(def).replace(QLatin1String("%AppName%"), productName, Qt::CaseInsensitive);
}

QString GetLanStr(const QString& key, const QString& def) { return LookupLanStr(key, GetAppName(), def); }
