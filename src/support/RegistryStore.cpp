#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

void warn(const QString& text) {
    std::fprintf(stderr, "paperwell: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

} // namespace

RegistryStore::RegistryStore(QString filePath) : FFilePath(std::move(filePath)) {}

RegistryStore& RegistryStore::instance() {
    static RegistryStore store(defaultFilePath());
    return store;
}

QString RegistryStore::defaultFilePath() {
    const QString overridden = qEnvironmentVariable("QPW_REGISTRY_FILE");
    if (!overridden.isEmpty())
        return overridden;
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty())
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/qir-paperwell-manager/registry.reg");
}

RegNode RegistryStore::load() const {
    QFile file(FFilePath);
    if (!file.exists())
        return {};
    QString problem;
    std::optional<RegNode> tree;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray data = file.readAll();
        file.close();
        tree = RegFile::parse(data, &problem);
    }
    if (tree)
        return *tree;

    const QString aside = FFilePath + QStringLiteral(".bad");
    QFile::remove(aside);
    const bool kept = QFile::rename(FFilePath, aside);
    warn(QStringLiteral("the settings file %1 cannot be read (%2); %3 the defaults are used.")
             .arg(FFilePath, problem,
                  kept ? QStringLiteral("it was kept as %1 and").arg(aside)
                       : QStringLiteral("it could not be set aside;")));
    return {};
}

bool RegistryStore::commit(const QList<RegOp>& ops, RegNode* merged) const {
    const QFileInfo info(FFilePath);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QLockFile lock(FFilePath + QStringLiteral(".lock"));
    if (!lock.tryLock(FLockWaitMs)) {
        warn(QStringLiteral("the settings file %1 is locked by another program; the changes were not saved.")
                 .arg(FFilePath));
        return false;
    }

    RegNode tree = load();
    for (const RegOp& op : ops)
        op.applyTo(tree);

    QSaveFile file(FFilePath);
    const bool saved = file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                       file.write(RegFile::serialize(tree)) >= 0 && file.commit();
    if (!saved) {
        warn(QStringLiteral("the settings file %1 cannot be written (%2); the changes were not saved.")
                 .arg(FFilePath, file.errorString()));
        return false;
    }
    if (merged)
        *merged = std::move(tree);
    return true;
}
