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

// The database name "paper]well" set in SetUp, bracket-quoted with its closing bracket doubled;
// the pinned lists expect this statement after several procedure calls.
const QString UseDb = QStringLiteral("Use [paper]]well]");

// Opens a SQL Server connection whose statements go to scope.log instead of a server; each test
// starts from an empty call log and the answers set at the end of SetUp.
class SecuritySqlServerTest : public PoolTestEnv {
protected:
    void SetUp() override {
        PoolTestEnv::SetUp();
        // Messages are compared against Marker(...) texts; TearDown clears the language strings
        // again so the next test starts without them.
        LoadSecurityMarkers();
        TDBInfo d;
        d.DBType = dbtSQLServer;
        d.ServerName = "sql01";
        d.Port = 1433;
        // The closing bracket in this name is what UseDb's doubled bracket comes from.
        d.DBName = "paper]well";
        // "admin" is the connection's own login: AccountOwner answers Administrator for it in any
        // letter case, and the command tests answer LoginIsYours for "Admin".
        d.UserName = "admin";
        // ChangeOwnPassword later passes this same text as the old password and checks that the
        // connection then holds the new one.
        d.UserPassword = "old pw";
        c = AddConnInfo(d, true);
        QString error;
        // A fatal failure here stops SetUp, and the test body is then not run.
        ASSERT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
        // Opening the database records statements of its own; clearing them makes every expected
        // list start at the first call the test makes.
        scope.log->calls.clear();
        // Unless a test says otherwise: the server has no such login, and the session may make one.
        AnswerOwnership(*scope.log, false, false);
        AnswerLoginRights(*scope.log, true, true, true);
    }
    // Resets the language strings that SetUp loaded before the base environment tears down.
    void TearDown() override {
        SetLanguageStrs({});
        PoolTestEnv::TearDown();
    }

    // Renders each recorded call in the same form as Call(): a null bound value becomes "<null>",
    // any other value goes through QVariant::toString. Expected lists can therefore hold Enc(...)
    // strings and plain text side by side.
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

// One grant statement per role table, in RoleTableNames order. Order matters because the
// expectations compare whole lists.
QStringList grants() {
    QStringList out;
    for (const QString& table : RoleTableNames())
        out.append("grant all on " + table + " to ROLEPAPERWELL");
    return out;
}

// label becomes the test's name through the generator at the end of the instantiation. expected is
// the complete ordered call list: an empty list means the operation must send no statement at all.
struct OperationCase {
    const char* label;
    std::function<void(TConnInfo&)> run;
    QStringList expected;
};

class SqlServerOperationTest : public SecuritySqlServerTest, public ::testing::WithParamInterface<OperationCase> {};

// The expected lists hold no transaction statements, so any begin or commit recorded around an
// operation breaks the equality. No message box may be shown either.
TEST_P(SqlServerOperationTest, RunsThePinnedStatementsOutsideAnyTransaction) {
    MsgRecorder boxes;
    // run gets the fixture's connection, opened in SetUp with an empty log.
    GetParam().run(*c);
    EXPECT_EQ(calls(), GetParam().expected);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Encrypts the password the way the code does before sending it. Cases with the transform flag
// expect Enc(...); reserved logins and the as-typed cases expect the raw text.
QString Enc(const char* typed) { return EncryptPassword(QString::fromUtf8(typed)); }

// Where an expectation is written out here, Hostile appears only among the bound values after " <-
// ", never in the statement text. For sp_password, "null,?,?" binds the new password then the
// login with no old one, while "?,?" binds old then new. Example: ChangeLoginPassword(c, "SA", "",
// true, "n1") sends "n1" as typed, because "SA" is reserved even with the flag set.
INSTANTIATE_TEST_SUITE_P(
    Operations, SqlServerOperationTest,
    ::testing::
        Values(OperationCase{"UseDatabase", [](TConnInfo& c) { UseDatabase(c, "a]b[c"); }, {Call("Use [a]]b[c]")}},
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
               OperationCase{"MakeANewUsersLogin",
                             [](TConnInfo& c) {
                                 // A Missing owner makes a fresh login with the encrypted
                                 // password, grants database access and adds it to the role. The
                                 // recording shows UseDb after each of the three procedure calls.
                                 EXPECT_EQ(MakeUserLogin(c, Hostile, "s1", TAccountOwner::Missing),
                                           TLoginMade::Created);
                             },
                             {Call("EXEC sp_addlogin;1 @loginame, @passwd", {Hostile, Enc("s1")}), UseDb,
                              Call("EXEC sp_grantdbaccess;1 @loginame", {Hostile}), UseDb,
                              Call("Exec sp_addrolemember 'ROLEPAPERWELL',?", {Hostile}), UseDb}},
               OperationCase{
                   "TakeOverTheDatabasesOwnLogin",
                   [](TConnInfo& c) {
                       // An Owned login only has its password set, encrypted, and the result is
                       // TakenOver instead of Created.
                       EXPECT_EQ(MakeUserLogin(c, Hostile, "s1", TAccountOwner::Owned), TLoginMade::TakenOver);
                   },
                   // Its user is in the role already: no second sp_grantdbaccess, which the server refuses.
                   {Call("exec sp_password null,?,?", {Enc("s1"), Hostile}), UseDb}},
               OperationCase{"AskWhoseALoginIs",
                             [](TConnInfo& c) { EXPECT_EQ(AccountOwner(c, Hostile), TAccountOwner::Missing); },
                             {SqlServerOwnershipCall(Hostile)}},
               // The connection's own login ("admin") in any letter case, and the reserved ones, are told without
               // asking.
               OperationCase{"TheOwnLoginIsKnownWithoutAsking",
                             [](TConnInfo& c) { EXPECT_EQ(AccountOwner(c, "ADMIN"), TAccountOwner::Administrator); },
                             {}},
               OperationCase{"AReservedLoginIsKnownWithoutAsking",
                             [](TConnInfo& c) { EXPECT_EQ(AccountOwner(c, "Sa"), TAccountOwner::Reserved); },
                             {}},
               OperationCase{"AskTheRightsToMakeALogin",
                             [](TConnInfo& c) { EXPECT_EQ(MissingLoginRights(c), QStringList()); },
                             {SqlServerRightsCall()}},
               OperationCase{
                   "ListTheRolesMembers",
                   [](TConnInfo& c) { EXPECT_EQ(DatabaseRoleMembers(c), QStringList()); },
                   {Call("select l.name as login from sys.database_role_members m join sys.database_principals r "
                         "on r.principal_id=m.role_principal_id join sys.database_principals u on "
                         "u.principal_id=m.member_principal_id join sys.server_principals l on l.sid=u.sid where "
                         "r.name=?",
                         {"ROLEPAPERWELL"})}},
               // What only MariaDB has: other rights of an account, default roles, the shared role of earlier builds.
               OperationCase{
                   "NothingOfMariaDbsOwn",
                   [](TConnInfo& c) {
                       // Each of these MariaDB-only checks answers false or nullopt on SQL Server,
                       // and the expected list {} shows none of them sends a statement.
                       EXPECT_FALSE(AccountHoldsOtherRights(c, "ann"));
                       EXPECT_FALSE(LacksDefaultRole(c, "ann"));
                       EXPECT_FALSE(UsesSharedRole(c));
                       // Records nothing here, as the empty expectation shows.
                       MoveFromSharedRole(c);
                       EXPECT_EQ(SharedRoleNotice(c), std::nullopt);
                       // Answered without a query, from the role name.
                       EXPECT_EQ(DatabaseRoleName(c), "ROLEPAPERWELL");
                   },
                   {}},
               OperationCase{"DeleteAReservedUser", [](TConnInfo& c) { DeleteUserServerSide(c, "ADMINISTRATOR"); }, {}},
               OperationCase{"DeleteAUserWithoutLogin",
                             [](TConnInfo& c) { EXPECT_TRUE(DeleteUserServerSide(c, Hostile).Messages.isEmpty()); },
                             {SqlServerOwnershipCall(Hostile)}}),
    [](const ::testing::TestParamInfo<OperationCase>& info) { return std::string(info.param.label); });

// A check answers from the procedure's first result; a check that the server refuses is no answer at all.
TEST_F(SecuritySqlServerTest, ExistenceFollowsTheProceduresFirstResult) {
    // No rule answers the help procedures yet, so each result is empty and both checks say false.
    EXPECT_FALSE(DBUserExists(*c, "ann"));
    EXPECT_FALSE(LoginExists(*c, "ann"));
    // Only the sp_helpuser check changes: the sp_helplogins call still gets an empty result.
    answers("sp_helpuser");
    EXPECT_TRUE(DBUserExists(*c, "ann"));
    EXPECT_FALSE(LoginExists(*c, "ann"));
    answers("sp_helplogins");
    EXPECT_TRUE(LoginExists(*c, "ann"));
    // "sp_help" is part of both procedure names, so one setting makes both checks throw. A refused
    // check throws EDatabaseError rather than reporting false.
    scope.log->failOn = "sp_help";
    EXPECT_THROW(DBUserExists(*c, "ann"), EDatabaseError);
    EXPECT_THROW(LoginExists(*c, "ann"), EDatabaseError);
    // Five answered checks plus two failing ones give 7 calls, so each check sends exactly one
    // call, and a failing call is still recorded.
    EXPECT_EQ(calls().size(), 7);
    EXPECT_EQ(calls().last(), Call("EXEC sp_helplogins;1 @LoginNamePattern", {"ann"}));
}

// Whose a login is comes from one statement: the server's logins of that name, and whether its user is in the role.
TEST_F(SecuritySqlServerTest, TheOwnerIsToldByTheLoginAndItsMembershipInTheRole) {
    // exists is whether the server has the login; member is whether its database user is in the
    // role.
    const struct {
        bool exists;
        bool member;
        TAccountOwner owner;
    } cases[] = {{false, false, TAccountOwner::Missing},
                 {true, false, TAccountOwner::Foreign},
                 {true, true, TAccountOwner::Owned}};
    for (const auto& each : cases) {
        // Answers are set before the log is cleared, so the clear only removes earlier calls.
        AnswerOwnership(*scope.log, each.exists, each.member);
        scope.log->calls.clear();
        EXPECT_EQ(AccountOwner(*c, Hostile), each.owner) << each.exists << each.member;
        // Every outcome, Missing included, comes from the single ownership statement and no
        // further procedure call.
        EXPECT_EQ(calls(), QStringList{SqlServerOwnershipCall(Hostile)});
    }
    // The ownership statement mentions sys.server_principals; when it fails, AccountOwner throws
    // instead of guessing Missing.
    scope.log->failOn = "sys.server_principals";
    EXPECT_THROW(AccountOwner(*c, "ann"), EDatabaseError);
}

// Each right that the session lacks is named as the server's administrator would grant it, in one statement.
TEST_F(SecuritySqlServerTest, TheMissingRightsToMakeALoginAreNamed) {
    const struct {
        bool login, user, role;
        QStringList missing;
    } cases[] = {
        {true, true, true, {}},
        {false, true, true, {"ALTER ANY LOGIN"}},
        {true, false, true, {"ALTER ANY USER"}},
        {true, true, false, {"ALTER ON ROLE::[ROLEPAPERWELL]"}},
        {false, false, false, {"ALTER ANY LOGIN", "ALTER ANY USER", "ALTER ON ROLE::[ROLEPAPERWELL]"}},
    };
    for (const auto& each : cases) {
        AnswerLoginRights(*scope.log, each.login, each.user, each.role);
        scope.log->calls.clear();
        // Missing rights come in a fixed order: login, then user, then role. The all-false case
        // shows this.
        EXPECT_EQ(MissingLoginRights(*c), each.missing);
        EXPECT_EQ(calls(), QStringList{SqlServerRightsCall()});
    }
    // Only the login and role rights are missing here.
    AnswerLoginRights(*scope.log, false, true, false);
    // The missing names are joined with "; " into the LoginRightsMissing marker, e.g. "ALTER ANY
    // LOGIN; ALTER ON ROLE::[ROLEPAPERWELL]".
    EXPECT_EQ(LoginRightsRefusal(*c),
              std::optional<QString>(Marker("LoginRightsMissing", "ALTER ANY LOGIN; ALTER ON ROLE::[ROLEPAPERWELL]")));
}

TEST_F(SecuritySqlServerTest, AnExistingRoleIsReportedAndItsGrantsStillRun) {
    // Makes sp_AddRole fail the way a server does when the role already exists.
    scope.log->failOn = "sp_AddRole";
    const QString refusal = "recorded failure of: exec sp_AddRole ROLEPAPERWELL";
    MsgRecorder boxes;
    // The single operation hands the server's message to its caller...
    EXPECT_EQ(CreateRole(*c, RoleTableNames()), std::optional<QString>(refusal));
    EXPECT_EQ(calls(), QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants());
    // ...and the command tells it, a notice, before its own.
    scope.log->calls.clear();
    // The command turns the refusal into a Notice placed before its own CreatePWRole marker, and
    // still reports Done.
    const TCommandResult created = CreateRoleCommand(*c, RoleTableNames());
    EXPECT_EQ(created.Status, TCommandResult::Done);
    EXPECT_EQ(created.texts(), (QStringList{refusal, RoleMarker(*c, "CreatePWRole")}));
    EXPECT_EQ(created.Messages[0].Kind, TMessageKind::Notice);
    EXPECT_EQ(calls(), QStringList{"exec sp_AddRole ROLEPAPERWELL"} + grants());
    // The refusal is told as it happened, also when a grant fails afterwards; the grant's failure follows it.
    scope.log->failOn = "ROLEPAPERWELL";
    const TCommandResult failed = CreateRoleShowingRefusal(*c, RoleTableNames());
    EXPECT_EQ(failed.Status, TCommandResult::Failed);
    // The first grant's failure becomes the engine message of a Failed result.
    EXPECT_TRUE(failed.EngineMessage.startsWith("recorded failure of: grant all on "))
        << qPrintable(failed.EngineMessage);
    // The earlier refusal is kept as the first message and the grant failure follows as an Error.
    EXPECT_EQ(failed.texts(), (QStringList{refusal, failed.EngineMessage}));
    EXPECT_EQ(failed.Messages[1].Kind, TMessageKind::Error);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, TheRoleCommandsConfirmOnlyWhatHappened) {
    MsgRecorder boxes;
    // On success each command reports only its marker, with no notice.
    EXPECT_EQ(CreateRoleCommand(*c, RoleTableNames()).texts(), QStringList{RoleMarker(*c, "CreatePWRole")});
    EXPECT_EQ(DropRoleCommand(*c).texts(), QStringList{RoleMarker(*c, "DropPWRole")});

    scope.log->calls.clear();
    // The trailing space limits the match to the grant on the table named DW, so a table whose
    // name merely starts with DW does not fail.
    scope.log->failOn = "grant all on DW ";
    const TCommandResult created = CreateRoleCommand(*c, RoleTableNames());
    EXPECT_EQ(created.Status, TCommandResult::Failed);
    EXPECT_EQ(created.texts(), QStringList{"recorded failure of: grant all on DW to ROLEPAPERWELL"}); // no notice
    // Grants stop at the first failing one, unlike the sp_AddRole refusal, after which all grants
    // run.
    EXPECT_EQ(calls().last(), "grant all on DW to ROLEPAPERWELL"); // the later grants do not run
    scope.log->failOn = "sp_DropRole";
    const TCommandResult dropped = DropRoleCommand(*c);
    EXPECT_EQ(dropped.Status, TCommandResult::Failed);
    // A failed drop reports only the engine text, with no DropPWRole confirmation.
    EXPECT_EQ(dropped.texts(), QStringList{dropped.EngineMessage});
    EXPECT_TRUE(dropped.EngineMessage.contains("sp_DropRole")) << qPrintable(dropped.EngineMessage);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, RecreatingALoginUsesTheTransformedDefaultPassword) {
    MsgRecorder boxes;
    // The default password is encrypted before sp_addlogin, like any typed password.
    const TCommandResult made = RecreateUserLogin(*c, "ann", "Def'1");
    EXPECT_EQ(made.Status, TCommandResult::Done);
    // Order: rights first, then ownership, then the three creation steps each followed by UseDb.
    EXPECT_EQ(calls(), (QStringList{SqlServerRightsCall(), SqlServerOwnershipCall("ann"),
                                    Call("EXEC sp_addlogin;1 @loginame, @passwd", {"ann", Enc("Def'1")}), UseDb,
                                    Call("EXEC sp_grantdbaccess;1 @loginame", {"ann"}), UseDb,
                                    Call("Exec sp_addrolemember 'ROLEPAPERWELL',?", {"ann"}), UseDb}));
    EXPECT_EQ(made.texts(), QStringList{Marker("LoginCreatedWithDefPwd", "ann")});

    scope.log->calls.clear();
    // A reserved login is refused before either query, so nothing is recorded.
    const TCommandResult reserved = RecreateUserLogin(*c, "Sa", "Def'1");
    EXPECT_EQ(reserved.Status, TCommandResult::Refused);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(reserved.texts(), QStringList{Marker("ReservedLoginsLeftAlone", "Sa")});

    // A session that may not make logins is refused before anything is made, or asked.
    scope.log->calls.clear();
    // Only the ALTER ANY USER right is missing.
    AnswerLoginRights(*scope.log, true, false, true);
    const TCommandResult noRights = RecreateUserLogin(*c, "ann", "Def'1");
    EXPECT_EQ(noRights.Status, TCommandResult::Refused);
    EXPECT_EQ(noRights.texts(), QStringList{Marker("LoginRightsMissing", "ALTER ANY USER")});
    // The rights query is the only call: ownership is not asked and nothing is made.
    EXPECT_EQ(calls(), QStringList{SqlServerRightsCall()});
    // Restores all rights so the next part fails only where failOn says.
    AnswerLoginRights(*scope.log, true, true, true);

    // The server refuses the login (one made meanwhile, say): its error, and no notice.
    scope.log->failOn = "sp_addlogin";
    const TCommandResult failed = RecreateUserLogin(*c, "ann", "Def'1");
    EXPECT_EQ(failed.Status, TCommandResult::Failed);
    // The result carries only the engine text, without the LoginCreatedWithDefPwd notice.
    EXPECT_EQ(failed.texts(), QStringList{failed.EngineMessage});
    EXPECT_TRUE(failed.EngineMessage.contains("sp_addlogin")) << qPrintable(failed.EngineMessage);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The database's own login goes: out of the database, then off the server. A refusal of either fails the command
// and no later step runs.
TEST_F(SecuritySqlServerTest, DroppingALoginAsksThenDropsTheDatabasesOwn) {
    // An existing login whose user is in the role is Owned, so the drop may go ahead.
    AnswerOwnership(*scope.log, true, true);
    MsgRecorder boxes;
    QStringList asked;
    // The question is asked before any statement: declining gives Cancelled, no messages and no
    // calls. The asked text is the DropLogin marker for the login.
    const TCommandResult declined = DropUserLogin(*c, Hostile, Answering(false, &asked));
    EXPECT_EQ(declined.Status, TCommandResult::Cancelled);
    EXPECT_TRUE(declined.Messages.isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(asked, QStringList{Marker("DropLogin", Hostile)});

    const TCommandResult dropped = DropUserLogin(*c, Hostile, Answering(true));
    EXPECT_EQ(dropped.Status, TCommandResult::Done);
    // Ownership is checked before rights. Access is revoked before the login is dropped, each
    // followed by UseDb.
    EXPECT_EQ(calls(), (QStringList{SqlServerOwnershipCall(Hostile), SqlServerRightsCall(),
                                    Call("EXEC sp_revokedbaccess;1 @name_in_db", {Hostile}), UseDb,
                                    Call("EXEC sp_droplogin;1 @loginame", {Hostile}), UseDb}));
    EXPECT_EQ(dropped.texts(), QStringList{Marker("LoginDropped", Hostile)});

    // For each failing step, the last recorded call is that step, so nothing after it runs; a
    // refused revoke means sp_droplogin is never sent.
    for (const char* failing : {"sp_revokedbaccess", "sp_droplogin"}) {
        scope.log->calls.clear();
        scope.log->failOn = failing;
        const TCommandResult failed = DropUserLogin(*c, "ann", Answering(true));
        EXPECT_EQ(failed.Status, TCommandResult::Failed);
        EXPECT_EQ(failed.texts(), QStringList{failed.EngineMessage}); // no "LoginDropped"
        EXPECT_TRUE(failed.EngineMessage.contains(failing)) << qPrintable(failed.EngineMessage);
        EXPECT_TRUE(calls().last().startsWith("EXEC " + QString(failing))) << qPrintable(calls().join('\n'));
    }

    scope.log->calls.clear();
    // Lower-case "sa" is reserved too; it is refused with no call, ahead of ownership and rights.
    const TCommandResult reserved = DropUserLogin(*c, "sa", Answering(true));
    EXPECT_EQ(reserved.Status, TCommandResult::Refused);
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(reserved.texts(), QStringList{Marker("ReservedLoginsLeftAlone", "sa")});
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A login whose user is not in the role, and the connection's own, get no statement that changes anything: the
// commands that would change them refuse, and deleting the user leaves them with the reason.
TEST_F(SecuritySqlServerTest, ALoginThatIsNotTheDatabasesGetsNoChangingStatement) {
    // The login exists but its user is not in the role, i.e. Foreign.
    AnswerOwnership(*scope.log, true, false);
    const struct {
        const char* login;
        QString leftAlone;
        QStringList asked;
    } logins[] = {
        {"backup", Marker("LoginNotOwned", "backup", "ROLEPAPERWELL"), {SqlServerOwnershipCall("backup")}},
        {"Admin", Marker("LoginIsYours", "Admin"), {}},
    };
    for (const auto& each : logins) {
        SCOPED_TRACE(each.login);
        // Making a login asks for the rights first.
        const QList<std::pair<QStringList, std::function<TCommandResult()>>> refusing = {
            {each.asked, [&] { return SetUserPassword(*c, each.login, "x"); }},
            {QStringList{SqlServerRightsCall()} + each.asked, [&] { return RecreateUserLogin(*c, each.login, "x"); }},
            {each.asked, [&] { return DropUserLogin(*c, each.login, Answering(true)); }},
        };
        for (const auto& [asked, command] : refusing) {
            scope.log->calls.clear();
            const TCommandResult refused = command();
            EXPECT_EQ(refused.Status, TCommandResult::Refused);
            // A refusal carries only the reason and no engine message.
            EXPECT_EQ(refused.texts(), QStringList{each.leftAlone});
            EXPECT_EQ(calls(), asked);
        }
        scope.log->calls.clear();
        const TCommandResult deleted = DeleteUserServerSide(*c, each.login);
        // Deleting the user still succeeds: the login is left as it is, and the reason is reported
        // instead of an error.
        EXPECT_EQ(deleted.Status, TCommandResult::Done);
        EXPECT_EQ(deleted.texts(), QStringList{each.leftAlone});
        EXPECT_EQ(calls(), each.asked);
    }
}

TEST_F(SecuritySqlServerTest, DeletingAUserReportsEachFailureAndGoesOn) {
    // Owned, and with both help procedures answered, the user and the login both exist.
    AnswerOwnership(*scope.log, true, true);
    answers("sp_helpuser");
    answers("sp_helplogins");
    {
        MsgRecorder boxes;
        const TCommandResult deleted = DeleteUserServerSide(*c, "ann");
        EXPECT_EQ(deleted.Status, TCommandResult::Done);
        EXPECT_TRUE(deleted.Messages.isEmpty());
        // Each existence check comes right before its own removal: user, then login. A successful
        // delete reports no messages.
        EXPECT_EQ(calls(), (QStringList{SqlServerOwnershipCall("ann"), SqlServerRightsCall(),
                                        Call("EXEC sp_helpuser;1 @name_in_db", {"ann"}),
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
        // A failed sp_revokedbaccess still leaves the command Done, because the login is then
        // dropped anyway.
        const bool loginStays = QString(failing) == "sp_droplogin";
        EXPECT_EQ(deleted.Status, loginStays ? TCommandResult::Failed : TCommandResult::Done) << failing;
        const QString key = loginStays ? "DeleteLoginError" : "DeleteDBUserError";
        const QString failed =
            loginStays ? Call("EXEC sp_droplogin;1 @loginame") : Call("EXEC sp_revokedbaccess;1 @name_in_db");
        // The marker and the engine text are joined by CRLF into a single Error message.
        EXPECT_EQ(deleted.texts(), QStringList{Marker(key, "ann") + "\r\nrecorded failure of: " + failed});
        ASSERT_EQ(deleted.Messages.size(), 1);
        EXPECT_EQ(deleted.Messages[0].Kind, TMessageKind::Error);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        // The eight calls of the full run minus the UseDb that follows only a successful step give
        // 7.
        EXPECT_EQ(calls().size(), 7) << failing; // the step after the failure still runs
    }
    // Whose the login is cannot be told: nothing is touched, and the caller keeps the rows.
    scope.log->calls.clear();
    // The ownership statement fails, so no check or removal is attempted.
    scope.log->failOn = "sys.server_principals";
    const TCommandResult unknown = DeleteUserServerSide(*c, "ann");
    EXPECT_EQ(unknown.Status, TCommandResult::Failed);
    EXPECT_EQ(unknown.texts(), QStringList{unknown.EngineMessage});
    EXPECT_EQ(calls(), QStringList{SqlServerOwnershipCall("ann")});
}

TEST_F(SecuritySqlServerTest, PasswordsAreChangedAndTheConnectionKeepsTheNewOne) {
    AnswerOwnership(*scope.log, true, true);
    MsgRecorder boxes;
    // Setting another login's password checks its ownership first, then sends the encrypted new
    // password with no old one.
    const TCommandResult set = SetUserPassword(*c, "ann", "n'1");
    EXPECT_EQ(set.texts(), QStringList{Marker("PasswordChanged")});
    EXPECT_EQ(calls(), (QStringList{SqlServerOwnershipCall("ann"),
                                    Call("exec sp_password null,?,?", {Enc("n'1"), "ann"}), UseDb}));

    scope.log->calls.clear();
    // Changing one's own password sends old and new as typed, with no ownership check and no
    // UseDb.
    const TCommandResult changed = ChangeOwnPassword(*c, "old pw", "new\"pw");
    EXPECT_EQ(changed.texts(), QStringList{Marker("PasswordChanged")});
    EXPECT_EQ(calls(), QStringList{Call("exec sp_password ?,?", {"old pw", "new\"pw"})});
    // The connection keeps the new password.
    EXPECT_EQ(c->DBInfo.UserPassword, "new\"pw");

    scope.log->failOn = "sp_password";
    // Both commands run while building the list, each with sp_password failing, before the loop
    // checks them.
    for (const TCommandResult& failed : {ChangeOwnPassword(*c, "new\"pw", "third"), SetUserPassword(*c, "ann", "x")}) {
        EXPECT_EQ(failed.Status, TCommandResult::Failed);
        EXPECT_EQ(failed.texts(), QStringList{failed.EngineMessage}); // no notice
        EXPECT_TRUE(failed.EngineMessage.contains("sp_password")) << qPrintable(failed.EngineMessage);
    }
    // Failed changes leave the stored password as it was.
    EXPECT_EQ(c->DBInfo.UserPassword, "new\"pw");
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SecuritySqlServerTest, NothingRunsInsideAnOpenTransaction) {
    // The log is cleared after StartTrans so only the changes' own calls would show.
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
    // Closes the transaction the test opened.
    RollbackTrans(*c);
}

TEST_F(SecuritySqlServerTest, ReservedLoginsAreRefusedByEveryChange) {
    for (const QString& login : {QStringLiteral("sa"), QStringLiteral("Administrator")}) {
        // Reserved only for SQL Server: the same names are ordinary on MySQL.
        EXPECT_TRUE(IsReservedLogin(login, dbtSQLServer));
        EXPECT_FALSE(IsReservedLogin(login, dbtMySQL));
        EXPECT_THROW(AddLogin(*c, login, "x"), EDatabaseError);
        EXPECT_THROW(DropServerLogin(*c, login), EDatabaseError);
        EXPECT_THROW(GrantDBAccess(*c, login, "paperwell"), EDatabaseError);
        EXPECT_THROW(RevokeDBAccess(*c, login), EDatabaseError);
    }
    // Letter case is ignored in the earlier tests, but a trailing space makes "sa " an ordinary
    // name.
    EXPECT_FALSE(IsReservedLogin("sa ", dbtSQLServer));
    EXPECT_FALSE(IsReservedLogin("root", dbtSQLServer));
    // Every refusal above happens before any statement is sent.
    EXPECT_TRUE(calls().isEmpty());
}

// The role's rights are whole when every product table is among the objects it holds rights on, whatever their
// letter case; one table short is not whole.
TEST_F(SecuritySqlServerTest, TheRolesRightsAreWholeOnlyOnEveryProductTable) {
    // RoleTableNames holds 14 names here, so 14 is the whole list, 13 is one short and 0 is none.
    for (const int tables : {14, 13, 0}) {
        TDbResult granted;
        granted.Columns = QStringList{"t"};
        for (const QString& table : RoleTableNames().mid(0, tables))
            granted.Rows.append(QVariantList{table.toLower()});
        // Rules are replaced, not appended, so each round sees only its own permission rows.
        scope.log->rules = {{"sys.database_permissions", granted}};
        scope.log->calls.clear();
        EXPECT_EQ(RoleHoldsRights(*c, RoleTableNames()), tables == 14) << tables;
        EXPECT_EQ(calls().size(), 1);
        // The role name is bound as the query's only value.
        EXPECT_TRUE(calls().value(0).endsWith(" <- ROLEPAPERWELL")) << qPrintable(calls().value(0));
    }
}

TEST(SecurityRoleName, OnlyPlainIdentifiersReplaceTheRole) {
    EXPECT_EQ(RoleName(), "ROLEPAPERWELL");
    // Rejected: empty, a leading digit, a space, a bracket, a backquote, a quote, a semicolon and
    // a line break in any position.
    for (const char* bad : {"", "1abc", "role x", "r]", "r`", "r'", "ROLE;DROP", "ROLE\n", "ROLE\r\n", "\nROLE"})
        EXPECT_THROW(SetRoleName(bad), std::invalid_argument) << bad;
    // SetRoleName returns the name it replaces.
    EXPECT_EQ(SetRoleName("qpw_role_1"), "ROLEPAPERWELL");
    EXPECT_EQ(RoleName(), "qpw_role_1");
    // Restores the default so later tests see ROLEPAPERWELL again.
    EXPECT_EQ(SetRoleName("ROLEPAPERWELL"), "qpw_role_1");
}

} // namespace
