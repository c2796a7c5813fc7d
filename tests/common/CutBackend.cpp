/*
 * Wraps a real engine's connection so that every call first passes call(), which counts it against
 * the shared TCut and throws once the budget is spent. Several wrappers can share one TCut, so the
 * budget and the armed texts hold across all of them. TCutScope installs this wrapper for each
 * connection made while it lives and puts the earlier factory back when it ends.
 */
#include "CutBackend.h"

#include <new>
#include <utility>

TDbResult TCutBackend::exec(const QString& sql, const QVariantList& params) {
    // std::exchange empties meanwhile before running it, so it runs once even if it reaches exec
    // again. Because it runs before the cut checks, it still runs at a statement that is itself
    // cut.
    if (FCut->meanwhile && !FCut->pauseOn.isEmpty() && sql.contains(FCut->pauseOn))
        std::exchange(FCut->meanwhile, {})();
    // Setting callsLeft to 0 before call() makes this very statement fail, and every later call
    // too.
    if (!FCut->cutAt.isEmpty() && sql.contains(FCut->cutAt))
        FCut->callsLeft = 0;
    call();
    if (!FCut->failOn.isEmpty() && sql.contains(FCut->failOn))
        throw EDatabaseError(QStringLiteral("the engine refused: ") + sql);
    if (!FCut->exhaustOn.isEmpty() && sql.contains(FCut->exhaustOn))
        throw std::bad_alloc();
    return FEngine->exec(sql, params);
}

TDbResult TCutBackend::execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) {
    call();
    return FEngine->execProcedure(name, params);
}

QStringList TCutBackend::tables() {
    call();
    return FEngine->tables();
}

void TCutBackend::beginTransaction() {
    call();
    FEngine->beginTransaction();
}

void TCutBackend::commit() {
    call();
    FEngine->commit();
}

void TCutBackend::rollback() {
    call();
    FEngine->rollback();
}

void TCutBackend::call() {
    // callsLeft 2 lets two calls through and fails the third; a negative value is never
    // decremented, so it never cuts. callsMade counts only calls that passed.
    if (FCut->callsLeft == 0)
        throw EDatabaseError(QStringLiteral("the connection was cut"));
    if (FCut->callsLeft > 0)
        --FCut->callsLeft;
    ++FCut->callsMade;
}

TCutScope::TCutScope(std::shared_ptr<TCut> cut) {
    FPrevious = SetBackendFactory([cut](const TDBInfo& info, bool createFile) {
        return std::unique_ptr<TDbBackend>(std::make_unique<TCutBackend>(MakeEngineBackend(info, createFile), cut));
    });
}

TCutScope::~TCutScope() { SetBackendFactory(FPrevious); }
