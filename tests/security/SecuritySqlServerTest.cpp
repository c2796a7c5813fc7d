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
    // The single operation hands the server's message to its caller and shows nothing...
    EXPECT_EQ(CreateRole(*c, RoleTableNames()), std::optional<QString>(refusal));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(calls(), QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants());
    // ...and the command shows it before its notice.
    scope.log->calls.clear();
    EXPECT_EQ(CreateRoleCommand(*c, RoleTableNames()), TLoginOutcome::Done);
    EXPECT_EQ(BoxTexts(boxes), (QStringList{refusal, RoleMarker("CreatePWRole")}));
    EXPECT_EQ(calls(), QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants());
    // The refusal is shown as it happens, also when a grant fails afterwards.
    scope.log->failOn = "ROLEPAPERWELL";
    EXPECT_THROW(CreateRoleShowingRefusal(*c, RoleTableNames()), EDatabaseError);
    EXPECT_EQ(BoxTexts(boxes).last(), refusal);
    EXPECT_EQ(boxes.boxes().size(), 3);
}

TEST_F(SecuritySqlServerTest, TheRoleCommandsConfirmOnlyWhatHappened) {
    MsgRecorder boxes;
    EXPECT_EQ(CreateRoleCommand(*c, RoleTableNames()), TLoginOutcome::Done);
    EXPECT_EQ(DropRoleCommand(*c), TLoginOutcome::Done);
    EXPECT_EQ(BoxTexts(boxes), (QStringList{RoleMarker("CreatePWRole"), RoleMarker("DropPWRole")}));

    scope.log->calls.clear();
    scope.log->failOn = "grant all on DW ";
    EXPECT_THROW(CreateRoleCommand(*c, RoleTableNames()), EDatabaseError);
    EXPECT_EQ(calls().last(), "grant all on DW to ROLEPAPERWELL"); // the later grants do not run
    scope.log->failOn = "sp_DropRole";
    EXPECT_THROW(DropRoleCommand(*c), EDatabaseError);
    EXPECT_EQ(boxes.boxes().size(), 2);
}

TEST_F(SecuritySqlServerTest, RecreatingALoginUsesTheTransformedDefaultPassword) {
    MsgRecorder boxes;
    EXPECT_EQ(RecreateUserLogin(*c, "ann", "Def'1"), TLoginOutcome::Done);
    EXPECT_EQ(calls(), (QStringList{Call("EXEC sp_addlogin;1 @loginame, @passwd", {"ann", Enc("Def'1")}), UseDb,
                                    Call("EXEC sp_grantdbaccess;1 @loginame", {"ann"}), UseDb,
                                    Call("Exec sp_addrolemember 'ROLEPAPERWELL',?", {"ann"}), UseDb}));
    EXPECT_EQ(BoxTexts(boxes), QStringList{Marker("LoginCreatedWithDefPwd", "ann")});

    scope.log->calls.clear();
    EXPECT_EQ(RecreateUserLogin(*c, "Sa", "Def'1"), TLoginOutcome::Reserved);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(BoxTexts(boxes).last(), Marker("ReservedLoginsLeftAlone", "Sa"));

    // A login that exists already: the server's error, and no notice.
    scope.log->failOn = "sp_addlogin";
    EXPECT_THROW(RecreateUserLogin(*c, "ann", "Def'1"), EDatabaseError);
    EXPECT_EQ(boxes.boxes().size(), 2);
}

TEST_F(SecuritySqlServerTest, DroppingALoginAsksAndIgnoresAMissingDatabaseUser) {
    MsgRecorder boxes;
    boxes.answerNext(MsgAnswer::Cancel);
    EXPECT_EQ(DropUserLogin(*c, Hostile), TLoginOutcome::Cancelled);
    EXPECT_TRUE(calls().isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, Marker("DropLogin", Hostile));
    EXPECT_EQ(boxes.boxes()[0].defaultButton, MsgAnswer::Cancel);

    scope.log->failOn = "sp_revokedbaccess";
    boxes.answerNext(MsgAnswer::Ok);
    EXPECT_EQ(DropUserLogin(*c, Hostile), TLoginOutcome::Done);
    EXPECT_EQ(calls(), (QStringList{Call("EXEC sp_revokedbaccess;1 @name_in_db", {Hostile}),
                                    Call("EXEC sp_droplogin;1 @loginame", {Hostile}), UseDb}));
    EXPECT_EQ(BoxTexts(boxes).last(), Marker("LoginDropped", Hostile));

    scope.log->failOn = "sp_droplogin";
    boxes.answerNext(MsgAnswer::Ok);
    EXPECT_THROW(DropUserLogin(*c, "ann"), EDatabaseError);
    EXPECT_EQ(BoxTexts(boxes).last(), Marker("DropLogin", "ann")); // no "LoginDropped"

    scope.log->calls.clear();
    boxes.answerNext(MsgAnswer::Ok);
    EXPECT_EQ(DropUserLogin(*c, "sa"), TLoginOutcome::Reserved);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(BoxTexts(boxes).last(), Marker("ReservedLoginsLeftAlone", "sa"));
}

TEST_F(SecuritySqlServerTest, DeletingAUserReportsEachFailureAndGoesOn) {
    answers("sp_helpuser");
    answers("sp_helplogins");
    {
        MsgRecorder boxes;
        EXPECT_TRUE(DeleteUserServerSide(*c, "ann"));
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
        // Only a login that stays is news for the caller, who then keeps the user's rows.
        EXPECT_EQ(DeleteUserServerSide(*c, "ann"), QString(failing) != "sp_droplogin") << failing;
        const QString key = QString(failing) == "sp_droplogin" ? "DeleteLoginError" : "DeleteDBUserError";
        const QString failed = QString(failing) == "sp_droplogin" ? Call("EXEC sp_droplogin;1 @loginame")
                                                                  : Call("EXEC sp_revokedbaccess;1 @name_in_db");
        EXPECT_EQ(BoxTexts(boxes), QStringList{Marker(key, "ann") + "\r\nrecorded failure of: " + failed});
        EXPECT_EQ(calls().size(), 5) << failing; // the step after the failure still runs
    }
}

TEST_F(SecuritySqlServerTest, PasswordsAreChangedAndTheConnectionKeepsTheNewOne) {
    MsgRecorder boxes;
    EXPECT_EQ(SetUserPassword(*c, "ann", "n'1"), TLoginOutcome::Done);
    EXPECT_EQ(calls(), (QStringList{Call("exec sp_password null,?,?", {Enc("n'1"), "ann"}), UseDb}));

    scope.log->calls.clear();
    EXPECT_EQ(ChangeOwnPassword(*c, "old pw", "new\"pw"), TLoginOutcome::Done);
    EXPECT_EQ(calls(), QStringList{Call("exec sp_password ?,?", {"old pw", "new\"pw"})});
    EXPECT_EQ(c->DBInfo.UserPassword, "new\"pw");
    EXPECT_EQ(BoxTexts(boxes), (QStringList{Marker("PasswordChanged"), Marker("PasswordChanged")}));

    scope.log->failOn = "sp_password";
    EXPECT_THROW(ChangeOwnPassword(*c, "new\"pw", "third"), EDatabaseError);
    EXPECT_EQ(c->DBInfo.UserPassword, "new\"pw");
    EXPECT_THROW(SetUserPassword(*c, "ann", "x"), EDatabaseError);
    EXPECT_EQ(boxes.boxes().size(), 2);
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
