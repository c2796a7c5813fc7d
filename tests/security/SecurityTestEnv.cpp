/*
 * Sets each security message's text to a marker that names its key and arguments, so a test can
 * compare a box's text with what Marker builds. LoadSecurityMarkers must run before any command
 * produces those texts. It replaces the whole language table, and the tests clear it again in
 * TearDown. TStatementLog swaps in a backend factory that wraps each real engine backend in
 * TLoggingBackend. That backend appends every statement, procedure call and transaction step to
 * the log's shared list before passing it on, and the destructor restores the factory that was
 * replaced.
 */
#include "SecurityTestEnv.h"

#include "i18n/LanStr.h"
#include "security/SecurityFunc.h"

namespace {

// The keys whose text names one thing: a login, the missing rights ("LoginRightsMissing") or the shared role
// ("SharedRoleInUse").
const QStringList KeysWithOne = {"LoginCreatedWithDefPwd", "DropLogin",        "LoginDropped",
                                 "DeleteDBUserError",      "DeleteLoginError", "ReservedLoginsLeftAlone",
                                 "LoginIsYours",           "LoginNotOnServer", "LoginRightsMissing",
                                 "LoginRemovedAgain",      "LoginLeftBehind",  "LoginKeptOtherRights",
                                 "LoginTakenOver",         "SharedRoleInUse",  "LoginBusy"};
// Two things: the login and the database's role, the login and the user's id, the shared role and the database's.
const QStringList KeysWithTwo = {"LoginNotOwned", "LoginHasUser", "SharedRoleMoved"};
// "AddUserFail" is the user command's text that a failed addition begins with.
const QStringList PlainKeys = {"SQLiteHasNoLogins", "PasswordChanged", "AddUserFail"};
// These texts hold ROLEPAPERWELL where the others hold %s, and RoleMarker expects the connection's
// role name in its place.
const QStringList RoleKeys = {"CreatePWRole", "DropPWRole"};

// Bound values follow the statement after " <- ", joined by " | " as QVariant::toString gives
// them: ("select ?", [1, "ann"]) becomes "select ? <- 1 | ann". With no values the statement
// stands alone.
QString describe(const QString& sql, const QVariantList& params) {
    QStringList values;
    for (const QVariant& v : params)
        values.append(v.toString());
    return values.isEmpty() ? sql : sql + QStringLiteral(" <- ") + values.join(QStringLiteral(" | "));
}

// A real engine's backend that notes each statement before running it.
class TLoggingBackend : public TDbBackend {
public:
    TLoggingBackend(std::unique_ptr<TDbBackend> engine, std::shared_ptr<QStringList> log)
        : FEngine(std::move(engine)), FLog(std::move(log)) {}
    void open() override { FEngine->open(); }
    void close() override { FEngine->close(); }
    bool isOpen() const override { return FEngine->isOpen(); }
    // The statement is noted before the engine runs it, so a statement that fails still appears in
    // the log.
    TDbResult exec(const QString& sql, const QVariantList& params) override {
        FLog->append(describe(sql, params));
        return FEngine->exec(sql, params);
    }
    TDbResult execProcedure(const QString& name, const QList<std::pair<QString, QVariant>>& params) override {
        QVariantList values;
        for (const auto& p : params)
            values.append(p.second);
        // A procedure is logged by its name and values alone, and its parameter names are dropped.
        FLog->append(describe(QStringLiteral("procedure ") + name, values));
        return FEngine->execProcedure(name, params);
    }
    QStringList tables() override { return FEngine->tables(); }
    // Transaction steps appear as <begin>, <commit> and <rollback>, in their order among the
    // statements.
    void beginTransaction() override {
        FLog->append(QStringLiteral("<begin>"));
        FEngine->beginTransaction();
    }
    void commit() override {
        FLog->append(QStringLiteral("<commit>"));
        FEngine->commit();
    }
    void rollback() override {
        FLog->append(QStringLiteral("<rollback>"));
        FEngine->rollback();
    }

private:
    std::unique_ptr<TDbBackend> FEngine;
    std::shared_ptr<QStringList> FLog;
};

} // namespace

void LoadSecurityMarkers() {
    QList<TLanguageStr> strs;
    // A key with one argument gets the text "<Key:%s>", so filling it with "ann" yields
    // "<DropLogin:ann>", the same string Marker("DropLogin", "ann") builds.
    for (const QString& key : KeysWithOne)
        strs.append({key, key.toLower(), Marker(key, QStringLiteral("%s"))});
    for (const QString& key : KeysWithTwo)
        strs.append({key, key.toLower(), Marker(key, QStringLiteral("%s"), QStringLiteral("%s"))});
    for (const QString& key : PlainKeys)
        strs.append({key, key.toLower(), Marker(key)});
    for (const QString& key : RoleKeys)
        strs.append({key, key.toLower(), Marker(key, QStringLiteral("ROLEPAPERWELL"))});
    SetLanguageStrs(strs);
}

QString RoleMarker(const TConnInfo& c, const QString& key) {
    // With server logins the role is the database's own, otherwise it is RoleName().
    return Marker(key, HasServerLogins(c) ? DatabaseRoleName(c) : RoleName());
}

QString Marker(const QString& key, const QString& arg) {
    // An empty arg drops the colon: Marker("PasswordChanged") gives "<PasswordChanged>".
    return arg.isEmpty() ? u'<' + key + u'>' : u'<' + key + u':' + arg + u'>';
}

QString Marker(const QString& key, const QString& first, const QString& second) {
    // The two arguments join with a colon: ("LoginHasUser", "ann", "7") gives
    // "<LoginHasUser:ann:7>".
    return Marker(key, first + u':' + second);
}

QStringList BoxTexts(const MsgRecorder& boxes) { return boxes.texts(); }

TConfirm Answering(bool yes, QStringList* asked) {
    // The lambda copies the pointer, so asked must outlive every call of the confirmation.
    return [yes, asked](const QString& question) {
        if (asked)
            asked->append(question);
        return yes;
    };
}

TStatementLog::TStatementLog() {
    // The factory captures the shared list rather than this, so backends it made keep the list
    // alive after the log is gone.
    FPrevious = SetBackendFactory([log = FStatements](const TDBInfo& info, bool createFile) {
        return std::unique_ptr<TDbBackend>(std::make_unique<TLoggingBackend>(MakeEngineBackend(info, createFile), log));
    });
}

TStatementLog::~TStatementLog() { SetBackendFactory(FPrevious); }
