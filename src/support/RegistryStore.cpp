#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

// How many copies of damaged files are kept side by side ("<file>.bad", "<file>.bad.1", ...). Beyond that a damaged
// file is left where it is, and no save replaces it.
constexpr int MaxSetAsideCopies = 100;

void warn(const QString& text) {
    std::fprintf(stderr, "paperwell: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
}

// The file's content as it stands; a file that does not exist is sound and empty.
RegFile::ReadResult readFile(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        RegFile::ReadResult unreadable;
        unreadable.problem = file.errorString();
        return unreadable;
    }
    return RegFile::read(file.readAll());
}

// Keeps the damaged file under a name of its own, never in place of an earlier copy: "<file>.bad", else
// "<file>.bad.1" and so on. A file that was cut is copied, because what stood before the cut takes its place next;
// any other is moved away. Returns the copy's name, or nothing when the file could not be set aside.
QString setAside(const QString& path, bool copy) {
    for (int n = 0; n < MaxSetAsideCopies; ++n) {
        const QString aside = path + QStringLiteral(".bad") + (n == 0 ? QString() : QStringLiteral(".%1").arg(n));
        const QFileInfo taken(aside);
        if (taken.exists() || taken.isSymLink())
            continue;
        // Neither refuses to replace an existing file.
        return (copy ? QFile::copy(path, aside) : QFile::rename(path, aside)) ? aside : QString();
    }
    return {};
}

// Replaces the file in one step; returns the reason when it could not.
QString writeFile(const QString& path, const RegNode& tree) {
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                       file.write(RegFile::serialize(tree)) >= 0 && file.commit();
    return saved ? QString() : file.errorString();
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

QString RegistryStore::lockFilePath() const { return FFilePath + QStringLiteral(".lock"); }

void RegistryStore::warnDamaged(const RegFile::ReadResult& content, const QString& aside,
                                const QString& whyNotAside) const {
    warn(
        QStringLiteral("the settings file %1 %2 (%3); %4 and %5 used.")
            .arg(FFilePath, content.cut ? QStringLiteral("is cut short") : QStringLiteral("cannot be read"),
                 content.problem,
                 aside.isEmpty() ? QStringLiteral("it could not be set aside%1").arg(whyNotAside)
                                 : QStringLiteral("it was kept as %1").arg(aside),
                 content.cut ? QStringLiteral("the settings before the cut are") : QStringLiteral("the defaults are")));
}

bool RegistryStore::setAsideDamaged(const RegFile::ReadResult& content, bool putBackWhatWasRead) const {
    const QString aside = setAside(FFilePath, content.cut);
    warnDamaged(content, aside);
    if (aside.isEmpty())
        return false;
    // The settings before a cut stay in use: they take the file's place. Should that fail, the file goes, so that it is
    // not set aside a second time (its copy keeps it).
    if (content.cut && putBackWhatWasRead && !writeFile(FFilePath, content.tree).isEmpty())
        QFile::remove(FFilePath);
    return true;
}

RegNode RegistryStore::load() const {
    RegFile::ReadResult content = readFile(FFilePath);
    if (content.sound())
        return std::move(content.tree);

    // A damaged file is set aside under the lock, and only when it is still damaged then: of programs that start on
    // it at the same time one sets it aside, and none takes away the file that another has just saved in its place.
    QLockFile lock(lockFilePath());
    if (!lock.tryLock(FLockWaitMs)) {
        warnDamaged(content, {}, QStringLiteral(" while another program holds its lock"));
        return std::move(content.tree);
    }
    content = readFile(FFilePath);
    if (!content.sound())
        setAsideDamaged(content, true);
    return std::move(content.tree);
}

bool RegistryStore::commit(const QList<RegOp>& ops, RegNode* merged) const {
    const QFileInfo info(FFilePath);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QLockFile lock(lockFilePath());
    if (!lock.tryLock(FLockWaitMs)) {
        warn(QStringLiteral("the settings file %1 is locked by another program; the changes were not saved.")
                 .arg(FFilePath));
        return false;
    }

    RegFile::ReadResult content = readFile(FFilePath);
    if (!content.sound() && !setAsideDamaged(content, false)) {
        warn(QStringLiteral("the changes were not saved, so as not to replace the damaged settings file %1.")
                 .arg(FFilePath));
        return false;
    }
    RegNode tree = std::move(content.tree);
    for (const RegOp& op : ops)
        op.applyTo(tree);

    const QString error = writeFile(FFilePath, tree);
    if (!error.isEmpty()) {
        warn(QStringLiteral("the settings file %1 cannot be written (%2); the changes were not saved.")
                 .arg(FFilePath, error));
        return false;
    }
    if (merged)
        *merged = std::move(tree);
    return true;
}
