/*
 * Keeps connection passwords either in a desktop keyring or enciphered in a settings key.
 * SavedPasswords chooses between the two homes, and a process-wide slot holds the installed
 * keyring. Once a keyring call goes unanswered, the object's FKeyringSilent flag stays set, and
 * every later call uses the settings alone.
 */
#include "PasswordStore.h"

#include "support/Cipher.h"
#include "support/Registry.h"

namespace {

std::unique_ptr<PasswordStore>& keyringSlot() {
    static std::unique_ptr<PasswordStore> keyring;
    return keyring;
}

} // namespace

PasswordStore::Answer SettingsPasswordStore::read(const SavedPasswordId& id, QString& password) {
    // A missing value and a value of blanks only both count as Absent, because the text is trimmed
    // before the test.
    const QString stored = FKey.readString(id.SettingsValue).value_or(QString()).trimmed();
    if (stored.isEmpty())
        return Answer::Absent;
    password = StrDecrypt(stored);
    return Answer::Found;
}

bool SettingsPasswordStore::write(const SavedPasswordId& id, const QString& password) {
    const std::optional<QString> stored = StrEncryptIntact(password);
    // StrEncryptIntact gives no value for a password that would not read back as it is. Nothing is
    // then written and the result is false.
    return stored && FKey.writeString(id.SettingsValue, *stored);
}

bool SettingsPasswordStore::remove(const SavedPasswordId& id) {
    // A value that is already absent counts as removed, without a delete.
    return !FKey.valueExists(id.SettingsValue) || FKey.deleteValue(id.SettingsValue);
}

QString SavedPasswords::load(const SavedPasswordId& id, bool inKeyring) {
    QString password;
    if (inKeyring && keyringUsable()) {
        const PasswordStore::Answer answer = FKeyring->read(id, password);
        // Absent still counts as an answer; only Unreachable silences the keyring for this object.
        noteAnswer(answer != PasswordStore::Answer::Unreachable);
        if (answer == PasswordStore::Answer::Found)
            return password;
    }
    // Cleared so that nothing a keyring read left behind survives. A settings Absent then returns
    // an empty string.
    password.clear();
    FSettings.read(id, password);
    return password;
}

PasswordHome SavedPasswords::save(const SavedPasswordId& id, const QString& password) {
    if (keyringUsable()) {
        const bool held = FKeyring->write(id, password);
        noteAnswer(held);
        // Only now that the keyring holds it may the enciphered copy go.
        if (held && FSettings.remove(id))
            return PasswordHome::Keyring;
    }
    // Reached when the keyring is unusable or its write failed. It is also reached when the
    // settings value could not be removed, and the settings copy is then rewritten as well.
    return FSettings.write(id, password) ? PasswordHome::Settings : PasswordHome::Unsaved;
}

void SavedPasswords::forgetInKeyring(const SavedPasswordId& id) {
    if (keyringUsable())
        noteAnswer(FKeyring->remove(id));
}

PasswordStore* DesktopKeyring() { return keyringSlot().get(); }

void SetDesktopKeyring(std::unique_ptr<PasswordStore> keyring) { keyringSlot() = std::move(keyring); }

PasswordHome SavedPasswordsHome() {
    PasswordStore* keyring = DesktopKeyring();
    // answers() is asked anew on each call.
    return keyring && keyring->answers() ? PasswordHome::Keyring : PasswordHome::Settings;
}
