#pragma once

#include "security/PasswordStore.h"

#include <chrono>
#include <memory>

// The desktop's keyring (the Secret Service, KWallet) through QtKeychain, under the service "Qir Paperwell
// Manager". QtKeychain answers asynchronously; each request here waits for its answer in a local event loop, at
// most the given time, so that a keyring that never replies cannot freeze the console. Nothing falls back to a
// file of QtKeychain's own: without a keyring, requests fail and the caller keeps the password itself.
class KeyringStore : public PasswordStore {
public:
    // A locked keyring asks its user to unlock it: the default wait leaves time to type the password.
    explicit KeyringStore(std::chrono::milliseconds wait = std::chrono::seconds(60)) : FWait(wait) {}

    Answer read(const SavedPasswordId& id, QString& password) override;
    bool write(const SavedPasswordId& id, const QString& password) override;
    bool remove(const SavedPasswordId& id) override;
    bool answers() override;

    // What became of this object's requests, so that a caller can tell why one failed: sent to the keyring (and of
    // those, given up on when the wait was over), or failed at once, unsent, behind one given up on.
    struct Requests {
        int sent = 0;
        int givenUp = 0;
        int failedAtOnce = 0;
    };
    const Requests& requests() const { return FRequests; }

private:
    // False (the request fails at once) while a request given up on is pending; otherwise counts it as sent.
    bool send();

    std::chrono::milliseconds FWait;
    Requests FRequests;
    // Set while a request that was given up on is still pending. QtKeychain serves one request at a time, so every
    // later one would wait its whole time behind it: until that one ends, requests fail at once.
    std::shared_ptr<bool> FStalled = std::make_shared<bool>(false);
};
