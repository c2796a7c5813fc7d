#include "KeyringStore.h"

#include "support/ProductInfo.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

// Asked only to learn whether the keyring answers: "not found" is an answer.
const QString ProbeKey = QStringLiteral("keyring-probe");

template <class JobType> std::unique_ptr<JobType> newJob(const SavedPasswordId& id) {
    auto job = std::make_unique<JobType>(AppRegName);
    job->setAutoDelete(false);
    // QtKeychain's own fallback would keep the password in plain text.
    job->setInsecureFallback(false);
    job->setKey(id.KeyringKey);
    return job;
}

// Starts the job and waits for it; false (and counted as given up on) when it did not finish in time. A job that is
// given up on is left to delete itself when it finishes, so that its late answer reaches no object that is gone;
// stalled is set until then.
template <class JobType>
bool run(std::unique_ptr<JobType>& job, std::chrono::milliseconds wait, const std::shared_ptr<bool>& stalled,
         KeyringStore::Requests& requests) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(wait);
    job->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        ++requests.givenUp;
        *stalled = true;
        QObject::connect(job.get(), &QKeychain::Job::finished, [stalled] { *stalled = false; });
        job.release()->setAutoDelete(true);
    }
    return finished;
}

} // namespace

bool KeyringStore::send() {
    if (*FStalled) {
        ++FRequests.failedAtOnce;
        return false;
    }
    ++FRequests.sent;
    return true;
}

PasswordStore::Answer KeyringStore::read(const SavedPasswordId& id, QString& password) {
    if (!send())
        return Answer::Unreachable;
    auto job = newJob<QKeychain::ReadPasswordJob>(id);
    if (!run(job, FWait, FStalled, FRequests))
        return Answer::Unreachable;
    switch (job->error()) {
    case QKeychain::NoError:
        password = job->textData();
        return Answer::Found;
    case QKeychain::EntryNotFound:
        return Answer::Absent;
    default:
        return Answer::Unreachable;
    }
}

bool KeyringStore::write(const SavedPasswordId& id, const QString& password) {
    if (!send())
        return false;
    auto job = newJob<QKeychain::WritePasswordJob>(id);
    job->setTextData(password);
    return run(job, FWait, FStalled, FRequests) && job->error() == QKeychain::NoError;
}

bool KeyringStore::remove(const SavedPasswordId& id) {
    if (!send())
        return false;
    auto job = newJob<QKeychain::DeletePasswordJob>(id);
    return run(job, FWait, FStalled, FRequests) &&
           (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound);
}

bool KeyringStore::answers() {
    QString unused;
    return read({ProbeKey, QString()}, unused) != Answer::Unreachable;
}
