/*
 * Implements PasswordStore over an in-memory map keyed by the id's KeyringKey. Answering decides
 * whether each call succeeds, and every read, write or remove adds one to Requests, whatever the
 * outcome.
 */
#pragma once

#include "security/PasswordStore.h"

#include <QMap>

#include <functional>

// A keyring in memory that answers or not as the test says, and counts the requests it gets.
class MemoryKeyring : public PasswordStore {
public:
    QMap<QString, QString> Entries;
    bool Answering = true;
    int Requests = 0;
    // Runs on each write before anything is stored, even when Answering is false.
    std::function<void(const SavedPasswordId&)> BeforeWrite;

    Answer read(const SavedPasswordId& id, QString& password) override {
        ++Requests;
        // This check comes before the map lookup, so a stored entry is reported unreachable while
        // Answering is false.
        if (!Answering)
            return Answer::Unreachable;
        if (!Entries.contains(id.KeyringKey))
            return Answer::Absent;
        password = Entries.value(id.KeyringKey);
        return Answer::Found;
    }
    bool write(const SavedPasswordId& id, const QString& password) override {
        ++Requests;
        if (BeforeWrite)
            BeforeWrite(id);
        if (Answering)
            Entries.insert(id.KeyringKey, password);
        return Answering;
    }
    bool remove(const SavedPasswordId& id) override {
        ++Requests;
        if (Answering)
            Entries.remove(id.KeyringKey);
        return Answering;
    }
    bool answers() override { return Answering; }
};
