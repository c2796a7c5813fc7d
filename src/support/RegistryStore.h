#pragma once

#include "RegistryTree.h"

#include <QString>

// The file that holds the console's settings (the counterpart of the current user's registry). Every read takes
// the file's newest content; every save takes the file's lock, reads the newest content again, replays the
// caller's changes on it and replaces the file in one step, so that two running consoles lose none of each other's
// values and a crash never leaves half a file.
class RegistryStore {
public:
    explicit RegistryStore(QString filePath);

    // The store of this process: the file named by QPW_REGISTRY_FILE, else
    // $XDG_CONFIG_HOME/qir-paperwell-manager/registry.reg.
    static RegistryStore& instance();
    static QString defaultFilePath();

    const QString& filePath() const { return FFilePath; }
    void setFilePath(const QString& path) { FFilePath = path; }
    // How long a save waits for another program's save to end (10 seconds unless set).
    void setLockTimeout(int ms) { FLockWaitMs = ms; }

    // The current content. A damaged or unreadable file is set aside as "<file>.bad" (or "<file>.bad.1" and so on
    // when that name is taken) with one warning on standard error, and the content is empty, so that the program
    // starts with its defaults. A file that ends in the middle of a line is damaged too, but the settings before
    // the cut stay in use: they take the file's place.
    RegNode load() const;

    // Replays the changes on the newest content and saves it. Returns false (with a warning on standard error) when
    // the file could not be locked or written; *merged receives the content as saved.
    bool commit(const QList<RegOp>& ops, RegNode* merged = nullptr) const;

private:
    QString lockFilePath() const;
    // With the lock held: sets the damaged file aside, with one warning; after a cut, what was read takes the
    // file's place when putBackWhatWasRead is set. False when the file could not be set aside.
    bool setAsideDamaged(const RegFile::ReadResult& content, bool putBackWhatWasRead) const;
    void warnDamaged(const RegFile::ReadResult& content, const QString& aside, const QString& whyNotAside = {}) const;

    QString FFilePath;
    int FLockWaitMs = 10000;
};
