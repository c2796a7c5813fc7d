/*
 * Sorts an opened database into one of four states, first by whether it has a folders table and
 * then by how its version mark compares with CurrentDBVersion and NewestAcceptedDBVersion. It also
 * gives the language text for each state that is not usable. The version mark is read only after
 * the folders table is found.
 */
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
    // Without a folders table the check stays NotProduct with Version 0, and no mark is read.
    if (CheckTable(c, QStringLiteral("folders")) != 0)
        return check;
    check.Version = GetDBVer(c);
    // A mark that cannot be read gives 0, which is below the current version, so it counts as
    // TooOld. For example, 10.2 and 10.3 are Usable, and anything above 10.3 is TooNew.
    if (check.Version < versionOf(CurrentDBVersion))
        check.State = TProductState::TooOld;
    else if (check.Version <= versionOf(NewestAcceptedDBVersion))
        check.State = TProductState::Usable;
    else
        check.State = TProductState::TooNew;
    return check;
}

QString ProductStateMessage(TProductState state) {
    // The built-in texts are the English file's: the command line may run where no language file lies.
    switch (state) {
    case TProductState::NotProduct:
        return GetLanStr(QStringLiteral("NotaValidDatabase"),
                         QStringLiteral("This is not a Qir Paperwell database: it has no \"folders\" table. Select a "
                                        "database that was created for Qir Paperwell, or create a new one."));
    case TProductState::TooOld:
        return GetLanStr(QStringLiteral("DBOldVersion"),
                         QStringLiteral("This database was created by an older version of Qir Paperwell and must be "
                                        "upgraded before it can be used. The upgrade dialog opens next."));
    case TProductState::TooNew:
        return GetLanStr(QStringLiteral("DBNewVersion"),
                         QStringLiteral("This database was created by a newer version of Qir Paperwell and cannot be "
                                        "opened with this version of %AppName%. Please install the latest version of "
                                        "%AppName%."));
    case TProductState::Usable:
        break;
    }
    // A usable database gets an empty text, so callers can test isEmpty.
    return QString();
}
