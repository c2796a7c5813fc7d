#pragma once

#include "db/DbBackend.h"

#include <functional>
#include <memory>

// When the connection of a real engine fails, shared with the test that arms it.
struct TCut {
    // Calls left before the connection is cut: from then on every call fails, a rollback too, as when the program is
    // killed or the server goes away. Below zero: never cut.
    int callsLeft = -1;
    int callsMade = 0;
    // A statement containing this text fails while the engine stays reachable, so that a rollback reaches it, as when
    // the engine refuses one statement. Empty: none.
    QString failOn;
    // A statement containing this text runs out of memory (std::bad_alloc), as one whose value is too large to hold.
    QString exhaustOn;
    // The connection is cut at the first statement containing this text: it fails, and so does every call after it,
    // as when the server goes away just then. Empty: nowhere.
    QString cutAt;
    // Just before the first statement containing pauseOn, meanwhile runs, once: what another session does while this
    // one has come that far. Empty: nowhere.
    QString pauseOn;
    std::function<void()> meanwhile;
};

// A real engine's connection that fails as its TCut says. What the engine committed stays; closing it lets the
// engine drop the rest.
class TCutBackend : public TDbBackend {
public:
    TCutBackend(std::unique_ptr<TDbBackend> engine, std::shared_ptr<TCut> cut)
        : FEngine(std::move(engine)), FCut(std::move(cut)) {}
    void open() override { FEngine->open(); }
    void close() override { FEngine->close(); }
    bool isOpen() const override { return FEngine->isOpen(); }
    TDbResult exec(const QString& sql, const QVariantList& params) override;
    TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) override;
    QStringList tables() override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    void call();
    std::unique_ptr<TDbBackend> FEngine;
    std::shared_ptr<TCut> FCut;
};

// Every connection opened while it lives reaches its engine through a TCutBackend of the cut.
class TCutScope {
public:
    explicit TCutScope(std::shared_ptr<TCut> cut);
    ~TCutScope();
    TCutScope(const TCutScope&) = delete;
    TCutScope& operator=(const TCutScope&) = delete;

private:
    TBackendFactory FPrevious;
};
