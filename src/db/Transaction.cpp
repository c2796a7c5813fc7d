#include "Transaction.h"

void RunInTransaction(TConnInfo& c, const std::function<void()>& work) {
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
