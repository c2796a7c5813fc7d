#pragma once

#include "ConnInfo.h"

#include <functional>

// The one way a change that must land whole is written, by the windows and the command line alike: work runs in a
// transaction of its own, which commits when work returns and is rolled back when it throws (the error goes on to
// the caller). A transaction left open before is rolled back first. Work reads what it checks inside the
// transaction and holds no state of its own across a run, so that a run the engine lost can be made again whole:
// when the engine says another writer came first (a key the console chose taken meanwhile, a deadlock, a lock wait
// that ran out, a Galera node's conflict, a locked SQLite file), the whole transaction is made again after a short
// random pause, a few times at most; then the error says that the database was busy.
// Retry::Never runs it once: for work whose failure the caller reports as it is (an upgrade step, which one
// upgrade at a time runs, where a duplicate key is a fault of the data and no lost race).
enum class TRetry { OnLostRace, Never };
void RunInTransaction(TConnInfo& c, const std::function<void()>& work, TRetry retry = TRetry::OnLostRace);
