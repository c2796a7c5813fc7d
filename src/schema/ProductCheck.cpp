#include "ProductCheck.h"

#include "DBSchema.h"
#include "i18n/LanStr.h"

namespace {

TDBVersion versionOf(const QString& text) {
    TDBVersion v = 0;
    TextToVersion(text, v);
    return v;
}

} // namespace

TProductCheck CheckProductDatabase(TConnInfo& c) {
    TProductCheck check;
    if (CheckTable(*c.QueryA, c.DBInfo.DBType, QStringLiteral("folders")) != 0)
        return check;
    check.Version = GetDBVer(c);
    if (check.Version < versionOf(CurrentDBVersion))
        check.State = TProductState::TooOld;
    else if (check.Version <= versionOf(NewestAcceptedDBVersion))
        check.State = TProductState::Usable;
    else
        check.State = TProductState::TooNew;
    return check;
}

QString ProductStateMessage(TProductState state) {
    switch (state) {
    case TProductState::NotProduct:
        return GetLanStr(QStringLiteral("NotaValidDatabase"), QStringLiteral("This is not a valid database."));
    case TProductState::TooOld:
        return GetLanStr(QStringLiteral("DBOldVersion"), QStringLiteral("The database must be upgraded."));
    case TProductState::TooNew:
        return GetLanStr(QStringLiteral("DBNewVersion"), QStringLiteral("The database is of a newer version."));
    case TProductState::Usable:
        break;
    }
    return QString();
}
