/*
 * Loads numbered edition images from Qt resources, changing the caller's object only on success.
 */
#include "EditionResources.h"

#include <QFile>

namespace {

QString resourcePath(int n) { return QStringLiteral(":/edition/i") + QString::number(n); }

} // namespace

bool LoadEditionIcon(QIcon& icon, int n) {
    const QString path = resourcePath(n);
    if (!QFile::exists(path))
        return false;
    QIcon loaded(path);
    // An icon file that exists yet yields neither sizes nor a 32-pixel pixmap counts as
    // unreadable.
    if (loaded.availableSizes().isEmpty() && loaded.pixmap(32).isNull())
        return false;
    icon = loaded;
    return true;
}

bool LoadEditionPicture(QPixmap& picture, int n) {
    QPixmap loaded;
    if (!loaded.load(resourcePath(n)))
        return false;
    picture = loaded;
    return true;
}
