#pragma once

#include <QString>

#include <memory>

class Registry;

// Saved connection passwords and their two homes: the desktop's keyring when one answers, otherwise the enciphered
// value in the settings. The keyring itself is a platform layer that the program installs at start
// (SetDesktopKeyring); without one, every password stays in the settings.

// One saved password's names in each home.
struct SavedPasswordId {
    QString KeyringKey;    // the keyring entry, naming the database
    QString SettingsValue; // the value of the open settings key that holds it enciphered
};

// A place that keeps passwords.
class PasswordStore {
public:
    enum class Answer {
        Found,
        Absent,     // the store answered and holds nothing under the name
        Unreachable // the store did not answer (missing, locked and refused, no reply in time)
    };

    virtual ~PasswordStore() = default;
    virtual Answer read(const SavedPasswordId& id, QString& password) = 0;
    // True when the store holds the password afterwards.
    virtual bool write(const SavedPasswordId& id, const QString& password) = 0;
    // True when the store holds nothing under the name afterwards.
    virtual bool remove(const SavedPasswordId& id) = 0;
    // The store answers requests now.
    virtual bool answers() = 0;
};

// The enciphered value in an open settings key. A password that would not read back as it is (see
// StrEncryptIntact) is not written.
class SettingsPasswordStore : public PasswordStore {
public:
    explicit SettingsPasswordStore(Registry& openKey) : FKey(openKey) {}
    Answer read(const SavedPasswordId& id, QString& password) override;
    bool write(const SavedPasswordId& id, const QString& password) override;
    bool remove(const SavedPasswordId& id) override;
    bool answers() override { return true; }

private:
    Registry& FKey;
};

// Where a saved password went.
enum class PasswordHome { Keyring, Settings, Unsaved };

// Reading prefers the keyring, then the settings value; saving puts a password in the keyring when it answers and
// only then removes the settings value, so that a password is always held by one of the two. A keyring that did
// not answer once is not asked again by the same object: a save of many entries waits for it once at most.
class SavedPasswords {
public:
    // keyring: none when the platform has no keyring layer.
    SavedPasswords(PasswordStore* keyring, PasswordStore& settings) : FKeyring(keyring), FSettings(settings) {}

    // inKeyring: the last save put this password in the keyring.
    QString load(const SavedPasswordId& id, bool inKeyring);
    // The settings value is written or removed in the open key; the caller saves the key afterwards.
    PasswordHome save(const SavedPasswordId& id, const QString& password);
    // Removes the keyring entry (the settings value goes with the key's other values).
    void forgetInKeyring(const SavedPasswordId& id);

private:
    bool keyringUsable() const { return FKeyring && !FKeyringSilent; }
    void noteAnswer(bool answered) { FKeyringSilent = FKeyringSilent || !answered; }

    PasswordStore* FKeyring;
    PasswordStore& FSettings;
    bool FKeyringSilent = false;
};

// The program's keyring layer; none until one is set.
PasswordStore* DesktopKeyring();
void SetDesktopKeyring(std::unique_ptr<PasswordStore> keyring);
// Where passwords saved now would go, asking the keyring.
PasswordHome SavedPasswordsHome();
