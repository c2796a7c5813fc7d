// SQL Server: the statements and procedure calls of the login and role operations, pinned through the recording
// stand-in (no SQL Server runs here).
#include "SecurityTestEnv.h"

#include "common/DbTestEnv.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/Cipher.h"

#include <functional>

namespace {

// A login that would end a quoted name, a bracketed name and the statement if it were pasted into one.
const QString Hostile = QStringLiteral("o'hare]; drop login sa --\"");

// One recorded call as text: the statement, then its bound values.
QString Call(const QString& sql, const QStringList& values = {}) {
    return values.isEmpty() ? sql : sql + QStringLiteral(" <- ") + values.join(QStringLiteral(" | "));
}

const QString UseDb = QStringLiteral("Use [paper]]well]");

class SecuritySqlServerTest : public PoolTestEnv {
protected:
    void SetUp() override {
        PoolTestEnv::SetUp();
        LoadSecurityMarkers();
        TDBInfo d;
        d.DBType = dbtSQLServer;
        d.ServerName = "sql01";
        d.Port = 1433;
        d.DBName = "paper]well";
        d.UserName = "admin";
        d.UserPassword = "old pw";
        c = AddConnInfo(d, true);
        QString error;
        ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
        scope.log->calls.clear();
    }
    void TearDown() override {
        SetLanguageStrs({});
        PoolTestEnv::TearDown();
    }

    QStringList calls() const {
        QStringList out;
        for (const TRecordingBackend::Call& call : scope.log->calls) {
            QStringList values;
            for (const QVariant& v : call.params)
                values.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
            out.append(Call(call.sql, values));
        }
        return out;
    }
    // The procedure answers with one row.
    void answers(const QString& procedure) {
        TDbResult row;
        row.Columns = {"name"};
        row.Rows = {{"x"}};
        scope.log->rules.append({procedure, row});
    }

    TRecordingScope scope;
    TConnInfoPtr c;
};

QStringList grants() {
    QStringList out;
    for (const QString& table : RoleTableNames())
        out.append("grant all on " + table + " to ROLEPAPERWELL");
    return out;
}

struct OperationCase {
    const char* label;
    std::function<void(TConnInfo&)> run;
    QStringList expected;
};

class SqlServerOperationTest : public SecuritySqlServerTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(SqlServerOperationTest, RunsThePinnedStatementsOutsideAnyTransaction) {
    MsgRecorder boxes;
    GetParam().run(*c);
    EXPECT_EQ(calls(), GetParam().expected);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

QString Enc(const char* typed) { return EncryptPassword(QString::fromUtf8(typed)); }

INSTANTIATE_TEST_SUITE_P(
    Operations, SqlServerOperationTest,
    ::testing::Values(
        OperationCase{"UseDatabase", [](TConnInfo& c) { UseDatabase(c, "a]b[c"); }, {Call("Use [a]]b[c]")}},
        OperationCase{"AddLogin",
                      [](TConnInfo& c) { AddLogin(c, Hostile, "p'w\""); },
                      {Call("EXEC sp_addlogin;1 @loginame, @passwd", {Hostile, "p'w\""})}},
        OperationCase{"DropServerLogin",
                      [](TConnInfo& c) { DropServerLogin(c, Hostile); },
                      {Call("EXEC sp_droplogin;1 @loginame", {Hostile})}},
        OperationCase{"GrantDBAccess",
                      [](TConnInfo& c) { GrantDBAccess(c, Hostile, c.DBInfo.DBName); },
                      {Call("EXEC sp_grantdbaccess;1 @loginame", {Hostile}), UseDb,
                       Call("Exec sp_addrolemember 'ROLEPAPERWELL',?", {Hostile})}},
        OperationCase{"RevokeDBAccess",
                      [](TConnInfo& c) { RevokeDBAccess(c, Hostile); },
                      {Call("EXEC sp_revokedbaccess;1 @name_in_db", {Hostile})}},
        OperationCase{"CreateRoleGrantsToTheRoleOnly",
                      [](TConnInfo& c) { EXPECT_EQ(CreateRole(c, RoleTableNames()), std::nullopt); },
                      QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants()},
        OperationCase{"DropRole", [](TConnInfo& c) { DropRole(c); }, {Call("exec sp_DropRole ROLEPAPERWELL")}},
        OperationCase{"SetAPasswordTransformed",
                      [](TConnInfo& c) { ChangeLoginPassword(c, Hostile, "", true, "n\"1"); },
                      {Call("exec sp_password null,?,?", {Enc("n\"1"), Hostile})}},
        OperationCase{"SetAPasswordAsTyped",
                      [](TConnInfo& c) { ChangeLoginPassword(c, "ann", "", false, "n\"1"); },
                      {Call("exec sp_password null,?,?", {"n\"1", "ann"})}},
        OperationCase{"SetAReservedPasswordAsTyped",
                      [](TConnInfo& c) { ChangeLoginPassword(c, "SA", "", true, "n1"); },
                      {Call("exec sp_password null,?,?", {"n1", "SA"})}},
        OperationCase{"ChangeOwnTransformed",
                      [](TConnInfo& c) { ChangeLoginPassword(c, "ann", "o\"1", true, "n1"); },
                      {Call("exec sp_password ?,?", {Enc("o\"1"), Enc("n1")})}},
        OperationCase{"ChangeOwnReservedAsTyped",
                      [](TConnInfo& c) { ChangeLoginPassword(c, "Administrator", "o1", true, "n1"); },
                      {Call("exec sp_password ?,?", {"o1", "n1"})}},
        OperationCase{"NewUserLogin",
                      [](TConnInfo& c) { EXPECT_EQ(CreateUserLogin(c, Hostile, "s1", true), TLoginOutcome::Done); },
                      {Call("EXEC sp_addlogin;1 @loginame, @passwd", {Hostile, Enc("s1")}), UseDb,
                       Call("EXEC sp_grantdbaccess;1 @loginame", {Hostile}), UseDb,
                       Call("Exec sp_addrolemember 'ROLEPAPERWELL',?", {Hostile}), UseDb, UseDb}},
        OperationCase{"NewUserWithoutLogin",
                      [](TConnInfo& c) { EXPECT_EQ(CreateUserLogin(c, "ann", "s1", false), TLoginOutcome::Done); },
                      {UseDb}},
        OperationCase{"NewUserWithAReservedLogin",
                      [](TConnInfo& c) { EXPECT_EQ(CreateUserLogin(c, "sA", "s1", true), TLoginOutcome::Reserved); },
                      {UseDb}},
        OperationCase{"DeleteAReservedUser", [](TConnInfo& c) { DeleteUserServerSide(c, "ADMINISTRATOR"); }, {}},
        OperationCase{"DeleteAUserWithoutLogin",
                      [](TConnInfo& c) { DeleteUserServerSide(c, Hostile); },
                      {Call("EXEC sp_helpuser;1 @name_in_db", {Hostile}),
                       Call("EXEC sp_helplogins;1 @LoginNamePattern", {Hostile})}}),
    [](const ::testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.label); });

TEST_F(SecuritySqlServerTest, ExistenceFollowsTheProceduresFirstResult) {
    EXPECT_FALSE(DBUserExists(*c, "ann"));
    EXPECT_FALSE(LoginExists(*c, "ann"));
    answers("sp_helpuser");
    EXPECT_TRUE(DBUserExists(*c, "ann"));
    EXPECT_FALSE(LoginExists(*c, "ann"));
    answers("sp_helplogins");
    EXPECT_TRUE(LoginExists(*c, "ann"));
    scope.log->failOn = "sp_help";
    EXPECT_FALSE(DBUserExists(*c, "ann"));
    EXPECT_FALSE(LoginExists(*c, "ann"));
    EXPECT_EQ(calls().size(), 7);
    EXPECT_EQ(calls().last(), Call("EXEC sp_helplogins;1 @LoginNamePattern", {"ann"}));
}

TEST_F(SecuritySqlServerTest, AnExistingRoleIsReportedAndItsGrantsStillRun) {
    scope.log->failOn = "sp_AddRole";
    const QString refusal = "recorded failure of: exec sp_AddRole ROLEPAPERWELL";
    MsgRecorder boxes;
    // The single operation hands the server's message to its caller...
    EXPECT_EQ(CreateRole(*c, RoleTableNames()), std::optional<QString>(refusal));
    EXPECT_EQ(calls(), QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants());
    // ...and the command tells it, a notice, before its own.
    scope.log->calls.clear();
    const TCommandResult created = CreateRoleCommand(*c, RoleTableNames());
    EXPECT_EQ(created.Status, TCommandResult::Done);
    EXPECT_EQ(created.texts(), (QStringList{refusal, RoleMarker("CreatePWRole")}));
    EXPECT_EQ(created.Messages[0].Kind, TMessageKind::Notice);
    EXPECT_EQ(calls(), QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants());
    // The refusal is told as it happened, also when a grant fails afterwards; the grant's failure follows it.
    scope.log->failOn = "ROLEPAPERWELL";
    const TCommandResult failed = CreateRoleShowingRefusal(*c, RoleTableNames());
    EXPECT_EQ(failed.Status, TCommandResult::Failed);
    EXPECT_TRUE(failed.EngineMessage.startsWith("recorded failure of: grant all on "))
        << qPrintable(failed.EngineMessage);
    EXPECT_EQ(failed.texts(), (QStringList{refusal, failed.EngineMessage}));
    EXPECT_EQ(failed.Messages[1].Kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, TheRoleCommandsConfirmOnlyWhatHappened) {
    MsgRecorder boxes;
    EXPECT_EQ(CreateRoleCommand(*c, RoleTableNames()).texts(), QStringList{RoleMarker("CreatePWRole")});
    EXPECT_EQ(DropRoleCommand(*c).texts(), QStringList{RoleMarker("DropPWRole")});

    scope.log->calls.clear();
    scope.log->failOn = "grant all on DW ";
    const TCommandResult created = CreateRoleCommand(*c, RoleTableNames());
    EXPECT_EQ(created.Status, TCommandResult::Failed);
    EXPECT_EQ(created.texts(), QStringList{"recorded failure of: grant all on DW to ROLEPAPERWELL"}); // no notice
    EXPECT_EQ(calls().last(), "grant all on DW to ROLEPAPERWELL"); // the later grants do not run
    scope.log->failOn = "sp_DropRole";
    const TCommandResult dropped = DropRoleCommand(*c);
    EXPECT_EQ(dropped.Status, TCommandResult::Failed);
    EXPECT_EQ(dropped.texts(), QStringList{dropped.EngineMessage});
    EXPECT_TRUE(dropped.EngineMessage.contains("sp_DropRole")) << qPrintable(dropped.EngineMessage);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, RecreatingALoginUsesTheTransformedDefaultPassword) {
    MsgRecorder boxes;
    const TCommandResult made = RecreateUserLogin(*c, "ann", "Def'1");
    EXPECT_EQ(made.Status, TCommandResult::Done);
    EXPECT_EQ(calls(), (QStringList{Call("EXEC sp_addlogin;1 @loginame, @passwd", {"ann", Enc("Def'1")}), UseDb,
                                    Call("EXEC sp_grantdbaccess;1 @loginame", {"ann"}), UseDb,
                                    Call("Exec sp_addrolemember 'ROLEPAPERWELL',?", {"ann"}), UseDb}));
    EXPECT_EQ(made.texts(), QStringList{Marker("LoginCreatedWithDefPwd", "ann")});

    scope.log->calls.clear();
    const TCommandResult reserved = RecreateUserLogin(*c, "Sa", "Def'1");
    EXPECT_EQ(reserved.Status, TCommandResult::Refused);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(reserved.texts(), QStringList{Marker("ReservedLoginsLeftAlone", "Sa")});

    // A login that exists already: the server's error, and no notice.
    scope.log->failOn = "sp_addlogin";
    const TCommandResult failed = RecreateUserLogin(*c, "ann", "Def'1");
    EXPECT_EQ(failed.Status, TCommandResult::Failed);
    EXPECT_EQ(failed.texts(), QStringList{failed.EngineMessage});
    EXPECT_TRUE(failed.EngineMessage.contains("sp_addlogin")) << qPrintable(failed.EngineMessage);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, DroppingALoginAsksAndIgnoresAMissingDatabaseUser) {
    MsgRecorder boxes;
    QStringList asked;
    const TCommandResult declined = DropUserLogin(*c, Hostile, Answering(false, &asked));
    EXPECT_EQ(declined.Status, TCommandResult::Cancelled);
    EXPECT_TRUE(declined.Messages.isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(asked, QStringList{Marker("DropLogin", Hostile)});

    scope.log->failOn = "sp_revokedbaccess";
    const TCommandResult dropped = DropUserLogin(*c, Hostile, Answering(true));
    EXPECT_EQ(dropped.Status, TCommandResult::Done);
    EXPECT_EQ(calls(), (QStringList{Call("EXEC sp_revokedbaccess;1 @name_in_db", {Hostile}),
                                    Call("EXEC sp_droplogin;1 @loginame", {Hostile}), UseDb}));
    EXPECT_EQ(dropped.texts(), QStringList{Marker("LoginDropped", Hostile)});

    scope.log->failOn = "sp_droplogin";
    const TCommandResult failed = DropUserLogin(*c, "ann", Answering(true));
    EXPECT_EQ(failed.Status, TCommandResult::Failed);
    EXPECT_EQ(failed.texts(), QStringList{failed.EngineMessage}); // no "LoginDropped"
    EXPECT_TRUE(failed.EngineMessage.contains("sp_droplogin")) << qPrintable(failed.EngineMessage);

    scope.log->calls.clear();
    const TCommandResult reserved = DropUserLogin(*c, "sa", Answering(true));
    EXPECT_EQ(reserved.Status, TCommandResult::Refused);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(reserved.texts(), QStringList{Marker("ReservedLoginsLeftAlone", "sa")});
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, DeletingAUserReportsEachFailureAndGoesOn) {
    answers("sp_helpuser");
    answers("sp_helplogins");
    {
        MsgRecorder boxes;
        const TCommandResult deleted = DeleteUserServerSide(*c, "ann");
        EXPECT_EQ(deleted.Status, TCommandResult::Done);
        EXPECT_TRUE(deleted.Messages.isEmpty());
        EXPECT_EQ(calls(), (QStringList{Call("EXEC sp_helpuser;1 @name_in_db", {"ann"}),
                                        Call("EXEC sp_revokedbaccess;1 @name_in_db", {"ann"}), UseDb,
                                        Call("EXEC sp_helplogins;1 @LoginNamePattern", {"ann"}),
                                        Call("EXEC sp_droplogin;1 @loginame", {"ann"}), UseDb}));
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
    for (const char* failing : {"sp_revokedbaccess", "sp_droplogin"}) {
        scope.log->calls.clear();
        scope.log->failOn = failing;
        MsgRecorder boxes;
        // Only a login that stays fails the command: the caller then keeps the user's rows.
        const TCommandResult deleted = DeleteUserServerSide(*c, "ann");
        const bool loginStays = QString(failing) == "sp_droplogin";
        EXPECT_EQ(deleted.Status, loginStays ? TCommandResult::Failed : TCommandResult::Done) << failing;
        const QString key = loginStays ? "DeleteLoginError" : "DeleteDBUserError";
        const QString failed =
            loginStays ? Call("EXEC sp_droplogin;1 @loginame") : Call("EXEC sp_revokedbaccess;1 @name_in_db");
        EXPECT_EQ(deleted.texts(), QStringList{Marker(key, "ann") + "\r\nrecorded failure of: " + failed});
        ASSERT_EQ(deleted.Messages.size(), 1);
        EXPECT_EQ(deleted.Messages[0].Kind, TMessageKind::Error);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        EXPECT_EQ(calls().size(), 5) << failing; // the step after the failure still runs
    }
}

TEST_F(SecuritySqlServerTest, PasswordsAreChangedAndTheConnectionKeepsTheNewOne) {
    MsgRecorder boxes;
    const TCommandResult set = SetUserPassword(*c, "ann", "n'1");
    EXPECT_EQ(set.texts(), QStringList{Marker("PasswordChanged")});
    EXPECT_EQ(calls(), (QStringList{Call("exec sp_password null,?,?", {Enc("n'1"), "ann"}), UseDb}));

    scope.log->calls.clear();
    const TCommandResult changed = ChangeOwnPassword(*c, "old pw", "new\"pw");
    EXPECT_EQ(changed.texts(), QStringList{Marker("PasswordChanged")});
    EXPECT_EQ(calls(), QStringList{Call("exec sp_password ?,?", {"old pw", "new\"pw"})});
    EXPECT_EQ(c->DBInfo.UserPassword, "new\"pw");

    scope.log->failOn = "sp_password";
    for (const TCommandResult& failed : {ChangeOwnPassword(*c, "new\"pw", "third"), SetUserPassword(*c, "ann", "x")}) {
        EXPECT_EQ(failed.Status, TCommandResult::Failed);
        EXPECT_EQ(failed.texts(), QStringList{failed.EngineMessage}); // no notice
        EXPECT_TRUE(failed.EngineMessage.contains("sp_password")) << qPrintable(failed.EngineMessage);
    }
    EXPECT_EQ(c->DBInfo.UserPassword, "new\"pw");
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, NothingRunsInsideAnOpenTransaction) {
    StartTrans(*c);
    scope.log->calls.clear();
    const QList<std::function<void()>> changes = {
        [&] { AddLogin(*c, "ann", "x"); },
        [&] { DropServerLogin(*c, "ann"); },
        [&] { GrantDBAccess(*c, "ann", "paperwell"); },
        [&] { RevokeDBAccess(*c, "ann"); },
        [&] { CreateRole(*c, RoleTableNames()); },
        [&] { DropRole(*c); },
        [&] { ChangeLoginPassword(*c, "ann", "", true, "x"); },
    };
    for (const auto& change : changes)
        EXPECT_THROW(change(), EDatabaseError);
    EXPECT_TRUE(calls().isEmpty());
    RollbackTrans(*c);
}

TEST_F(SecuritySqlServerTest, ReservedLoginsAreRefusedByEveryChange) {
    for (const QString& login : {QStringLiteral("sa"), QStringLiteral("Administrator")}) {
        EXPECT_TRUE(IsReservedLogin(login, dbtSQLServer));
        EXPECT_FALSE(IsReservedLogin(login, dbtMySQL));
        EXPECT_THROW(AddLogin(*c, login, "x"), EDatabaseError);
        EXPECT_THROW(DropServerLogin(*c, login), EDatabaseError);
        EXPECT_THROW(GrantDBAccess(*c, login, "paperwell"), EDatabaseError);
        EXPECT_THROW(RevokeDBAccess(*c, login), EDatabaseError);
    }
    EXPECT_FALSE(IsReservedLogin("sa ", dbtSQLServer));
    EXPECT_FALSE(IsReservedLogin("root", dbtSQLServer));
    EXPECT_TRUE(calls().isEmpty());
}

// The role's rights are whole when every product table is among the objects it holds rights on, whatever their
// letter case; one table short is not whole.
TEST_F(SecuritySqlServerTest, TheRolesRightsAreWholeOnlyOnEveryProductTable) {
    for (const int tables : {14, 13, 0}) {
        TDbResult granted;
        granted.Columns = QStringList{"t"};
        for (const QString& table : RoleTableNames().mid(0, tables))
            granted.Rows.append(QVariantList{table.toLower()});
        scope.log->rules = {{"sys.database_permissions", granted}};
        scope.log->calls.clear();
        EXPECT_EQ(RoleHoldsRights(*c, RoleTableNames()), tables == 14) << tables;
        EXPECT_EQ(calls().size(), 1);
        EXPECT_TRUE(calls().value(0).endsWith(" <- ROLEPAPERWELL")) << qPrintable(calls().value(0));
    }
}

TEST(SecurityRoleName, OnlyPlainIdentifiersReplaceTheRole) {
    EXPECT_EQ(RoleName(), "ROLEPAPERWELL");
    for (const char* bad : {"", "1abc", "role x", "r]", "r`", "r'", "ROLE;DROP", "ROLE\n", "ROLE\r\n", "\nROLE"})
        EXPECT_THROW(SetRoleName(bad), std::invalid_argument) << bad;
    EXPECT_EQ(SetRoleName("qpw_role_1"), "ROLEPAPERWELL");
    EXPECT_EQ(RoleName(), "qpw_role_1");
    EXPECT_EQ(SetRoleName("ROLEPAPERWELL"), "qpw_role_1");
}

} // namespace
