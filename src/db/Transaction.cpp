#include "Transaction.h"

#include <QRandomGenerator>
#include <QThread>

namespace {

// How often a change that lost its race is made again before the administrator is told that the database was busy.
constexpr int Attempts = 8;

// The engine says another writer came first, and the same change made again whole may well succeed: a key the
// console chose was taken meanwhile (the next free id), a deadlock or a Galera node's conflict chose this
// transaction as the victim, a lock was not given in time, an SQLite file stayed locked.
bool lostRace(const TConnInfo& c, const EDatabaseError& e) {
    const QString& code = e.nativeCode();
    switch (c.engine()) {
    case TDbEngine::MySql: // duplicate key, lock wait time-out, deadlock or Galera's certification failure
        return code == QLatin1String("1062") || code == QLatin1String("1205") || code == QLatin1String("1213");
    case TDbEngine::Sqlite: // busy, locked, or a key taken (a constraint on the chosen id)
        return code == QLatin1String("5") || code == QLatin1String("6") ||
               (code == QLatin1String("19") && e.engineText().contains(QLatin1String("UNIQUE constraint failed")));
    case TDbEngine::SqlServer: // a key taken (2627, 2601) or the deadlock's victim (1205)
        return code == QLatin1String("2627") || code == QLatin1String("2601") || code == QLatin1String("1205");
    default:
        return false;
    }
}

void runOnce(TConnInfo& c, const std::function<void()>& work) {
    StartTrans(c);
    try {
        work();
        c.CommitTrans();
    } catch (...) {
        try {
            RollbackTrans(c);
        } catch (const EDatabaseError&) {
            // The connection is gone; nothing is left to roll back.
        }
        throw;
    }
}

// A pause that grows with the attempts and differs between writers, so that the ones that collided do not collide
// again at once.
void backOff(int attempt) {
    const int most = 10 << qMin(attempt, 5);
    QThread::msleep(QRandomGenerator::global()->bounded(most / 2, most + 1));
}

} // namespace

void RunInTransaction(TConnInfo& c, const std::function<void()>& work, TRetry retry) {
    for (int attempt = 1;; ++attempt) {
        try {
            runOnce(c, work);
            return;
        } catch (const EDatabaseError& e) {
            if (retry == TRetry::Never || !lostRace(c, e))
                throw;
            if (attempt == Attempts)
                throw EDatabaseError(QStringLiteral("The database was busy with other writers: the change was tried "
                                                    "%1 times and not made. Try it again. (%2)")
                                         .arg(Attempts)
                                         .arg(e.message()),
                                     e.engineText(), e.timedOut(), e.nativeCode());
            backOff(attempt);
        }
    }
}
