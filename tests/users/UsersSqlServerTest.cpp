// SQL Server: the statements on groups and users, pinned through the recording stand-in (no SQL Server runs here).
// Every name travels as a bound value.
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "permissions/QxFunc.h"
#include "support/Cipher.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"

#include <QRegularExpression>

namespace {

// A name with quotes, a closing parenthesis, a second statement and a comment marker. The tests
// expect it only after "<-" in a recorded call, that is, as a bound value and never as part of the
// statement text.
const QString Hostile = QStringLiteral("o'hare'); drop table dw; --");
// This is how the recorder logs a switch back to the test database. It follows each login
// procedure and, for a reserved login, comes before the row's transaction.
const QString UseDb = QStringLiteral("Use [paperwell]");

// The messages that name a login as their key and arguments: "<LoginNotOwned:ann:ROLEPAPERWELL>".
class UsersSqlServerTest : public SqlServerTestEnv {
protected:
    // The base SetUp runs first so that scope.log and c exist before any answer is registered. The
    // test texts turn each message into its key and arguments, so results can be compared as exact
    // strings.
    void SetUp() override {
        SqlServerTestEnv::SetUp();
        UseTestTexts({{"LoginNotOwned", "<LoginNotOwned:%s:%s>"},
                      {"LoginHasUser", "<LoginHasUser:%s:%s>"},
                      {"LoginTakenOver", "<LoginTakenOver:%s>"},
                      {"LoginRightsMissing", "<LoginRightsMissing:%s>"}});
        // Unless a test says otherwise: the server has no such login, and the session may make one.
        AnswerOwnership(*scope.log, false, false);
        // All three rights are granted by default. The addition cases clear only the first one to
        // reach the refusal for missing rights.
        AnswerLoginRights(*scope.log, true, true, true);
    }
    void TearDown() override {
        // Clearing the test texts here keeps them from reaching later suites that read the real
        // language strings.
        SetLanguageStrs({});
        SqlServerTestEnv::TearDown();
    }
};

TEST_F(UsersSqlServerTest, GroupStatements) {
    // The highest unit id is answered as 4, so AddUnit returns 4 + 1 = 5, and that id is used by
    // every later call.
    answer("select max(unitid) as maxid from dw", "maxid", 4);
    EXPECT_EQ(AddUnit(*c, Hostile).UnitID, 5);
    // The doubled name is 54 characters long. The expected update carries only its first 50, so
    // the stored group name is cut to 50.
    RenameUnit(*c, 5, Hostile + Hostile);
    // This lookup is recorded with no begin or commit around it: the check reads outside any
    // transaction, while each write gets one of its own.
    UnitHasUsers(*c, 5);
    DeleteUnitRow(*c, 5);
    // The assertion covers the whole sequence, so an extra, missing or reordered statement fails
    // it. The double space in the delete is part of the recorded text.
    EXPECT_EQ(calls(), (QStringList{"<begin>", "select max(unitid) as maxid from dw",
                                    "insert into dw(unitid,unit) values(?,?) <- 5 | " + Hostile, "<commit>", "<begin>",
                                    "update dw set unit=? where unitid=? <- " + (Hostile + Hostile).left(50) + " | 5",
                                    "<commit>", "select * from czy where unitid=? <- 5", "<begin>",
                                    "delete from dw  where unitid=? <- 5", "<commit>"}));
}

TEST_F(UsersSqlServerTest, UserStatements) {
    // With the highest user id answered as 6, the new user becomes 7.
    answer("select max(userid) as maxuserid from czy", "maxuserid", 6);
    answer("select * from dw where unitid=?", "unitid", 2);
    // The last field is false, so no login is asked for. The expected calls hold no rights or
    // ownership check, only the group lookup and the row.
    TNewUser user{"ann", Hostile.left(20), "pw", "pw", 2, false};
    MsgRecorder boxes;
    // The group lookup runs before the transaction opens, both here and in EditUserCommand.
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    QString name = "Ann";
    // The update writes the separate name argument "Ann", not the user name inside the info. The
    // expected values are "Ann | 2 | 7".
    ASSERT_EQ(EditUserCommand(*c, {7, 2, "ann", Hostile.left(20)}, name, 2).Outcome, TUserOutcome::Done);
    // RenameUser and DeleteUserRow are recorded without a transaction of their own.
    RenameUser(*c, 7, Hostile.left(20));
    DeleteUserRow(*c, 7);
    EXPECT_EQ(calls(), (QStringList{"select * from dw where unitid=? <- 2", "<begin>",
                                    "select max(userid) as maxuserid from czy",
                                    "insert into czy(userid,loginname,username,unitid)  values(?,?,?,?) <- 7 | ann | " +
                                        Hostile.left(20) + " | 2",
                                    "<commit>", "select * from dw where unitid=? <- 2", "<begin>",
                                    "update czy set username=?,unitid=? where userid=?  <- Ann | 2 | 7", "<commit>",
                                    "update czy set username=? where userid=? <- " + Hostile.left(20) + " | 7",
                                    "delete  from czy where userid=? <- 7"}));
}

// Permission rows in qx go before the user's row in czy, both inside one transaction. The delete
// tests append this list after their login steps.
const QStringList RowsOfSeven = {"<begin>", "delete  from qx where userid=? <- 7",
                                 "delete  from czy where userid=? <- 7", "<commit>"};

// The database's own login goes first; the permission rows and the row follow in one transaction, and only once the
// login is gone.
TEST_F(UsersSqlServerTest, DeletingAUserDropsItsLoginThenItsRows) {
    // The login exists and holds the role, so it counts as the database's own and is dropped.
    AnswerOwnership(*scope.log, true, true);
    // Both helper procedures report ann, so the access is revoked and the login dropped instead of
    // skipped.
    answer("sp_helpuser", "UserName", "ann");
    answer("sp_helplogins", "LoginName", "ann");
    const TUserInfo ann{7, 2, "ann", "Ann"};
    MsgRecorder boxes;
    const TUserResult deleted = DeleteUserCommand(*c, ann, DeleteUserQx);
    ASSERT_EQ(deleted.Outcome, TUserOutcome::Done);
    EXPECT_TRUE(deleted.Messages.isEmpty());
    // The order checked is: ownership, rights, revoke access, drop the login, then the rows.
    EXPECT_EQ(
        calls(),
        QStringList({SqlServerOwnershipCall("ann"), SqlServerRightsCall(), "EXEC sp_helpuser;1 @name_in_db <- ann",
                     "EXEC sp_revokedbaccess;1 @name_in_db <- ann", UseDb,
                     "EXEC sp_helplogins;1 @LoginNamePattern <- ann", "EXEC sp_droplogin;1 @loginame <- ann", UseDb}) +
            RowsOfSeven);
    // Nothing reaches a message box. Every outcome travels in the result instead.
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// A login that is not the database's is left as it is: the rows go, and the notice says why the login stayed.
TEST_F(UsersSqlServerTest, DeletingAUserLeavesALoginThatIsNotTheDatabases) {
    // The login exists but lacks the role, which makes it foreign.
    AnswerOwnership(*scope.log, true, false);
    MsgRecorder boxes;
    const TUserResult deleted = DeleteUserCommand(*c, {7, 2, "backup", "Backup"}, DeleteUserQx);
    EXPECT_EQ(deleted.Outcome, TUserOutcome::Done);
    EXPECT_EQ(deleted.texts(), QStringList{"<LoginNotOwned:backup:ROLEPAPERWELL>"});
    // For a foreign login, only the ownership check runs. There is no rights check and no login
    // call before the rows.
    EXPECT_EQ(calls(), QStringList{SqlServerOwnershipCall("backup")} + RowsOfSeven);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(UsersSqlServerTest, AUserWhoseLoginTheServerKeepsIsKept) {
    AnswerOwnership(*scope.log, true, true);
    answer("sp_helpuser", "UserName", "ann");
    answer("sp_helplogins", "LoginName", "ann");
    // The recorder fails any call whose text holds this fragment.
    scope.log->failOn = "sp_droplogin";
    MsgRecorder boxes;
    const TUserResult kept = DeleteUserCommand(*c, {7, 2, "ann", "Ann"}, DeleteUserQx);
    EXPECT_EQ(kept.Outcome, TUserOutcome::Failed);
    EXPECT_EQ(kept.Status, TCommandResult::Failed);
    // Once the login could not be dropped, no delete runs at all, so the rows stay in step with
    // the login the server kept.
    EXPECT_EQ(calls().filter("delete").size(), 0) << qPrintable(calls().join('\n'));
    ASSERT_EQ(kept.texts().size(), 1); // the server's refusal, once
    EXPECT_TRUE(kept.texts()[0].contains("recorded failure of: EXEC sp_droplogin")) << qPrintable(kept.texts()[0]);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// Failing the czy delete after the qx delete has run shows that both are undone together.
TEST_F(UsersSqlServerTest, RowsThatCannotBeDeletedAreRolledBackAndReported) {
    scope.log->failOn = "delete  from czy";
    MsgRecorder boxes;
    const TUserResult failed = DeleteUserCommand(*c, {7, 2, "sa", "Admin"}, DeleteUserQx);
    EXPECT_EQ(failed.Outcome, TUserOutcome::Failed);
    // The filter keeps only the transaction markers and the deletes, so lookups before them do not
    // affect the check.
    EXPECT_EQ(calls().filter(QRegularExpression("^(<|delete)")),
              (QStringList{"<begin>", "delete  from qx where userid=? <- 7", "delete  from czy where userid=? <- 7",
                           "<rollback>"}));
    ASSERT_EQ(failed.texts().size(), 1);
    EXPECT_TRUE(failed.texts()[0].contains("recorded failure of: delete  from czy")) << qPrintable(failed.texts()[0]);
    // The server's text is kept in EngineMessage as well as in the result's messages.
    EXPECT_TRUE(failed.EngineMessage.startsWith("recorded failure of: delete  from czy"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// One login situation for a new user, together with what the command must answer and send.
struct AdditionCase {
    const char* label;
    bool loginExists;
    bool inRole;
    bool hasUser;   // a row of czy has the login
    bool mayMakeIt; // the session has the rights to make logins
    TCommandResult::State status;
    QStringList messages;
    QStringList serverCalls; // between the group's check and the row
};

// Deriving from UsersSqlServerTest gives every case the SetUp texts and default answers before its
// own answers override them.
class UsersSqlServerAdditionTest : public UsersSqlServerTest, public ::testing::WithParamInterface<AdditionCase> {};

// A new user's login: the rights come first, then whose the account is; only a missing login is made and only the
// database's own one without a user is taken over. Whatever is refused runs no statement that changes anything.
TEST_P(UsersSqlServerAdditionTest, ALoginIsMadeOnlyWhereTheChecksAllow) {
    const AdditionCase& a = GetParam();
    answer("select * from dw where unitid=?", "unitid", 2);
    answer("select max(userid) as maxuserid from czy", "maxuserid", 6);
    // These per-case answers replace the ones SetUp registered.
    AnswerOwnership(*scope.log, a.loginExists, a.inRole);
    // Only the right to make logins varies between cases; the other two stay granted.
    AnswerLoginRights(*scope.log, a.mayMakeIt, true, true);
    // The matching row has user id 3, which is why the LoginHasUser message names 3.
    if (a.hasUser)
        scope.log->rules.append({"select * from czy where loginname=?",
                                 OneRow({"userid", "unitid", "loginname", "username"}, {3, 2, "ann", "Ann"})});
    // The last field is true here, so the login checks run.
    TNewUser user{"ann", "Ann", "pw", "pw", 2, true};
    MsgRecorder boxes;
    const TUserResult added = AddUserCommand(*c, user);
    EXPECT_EQ(added.Status, a.status);
    EXPECT_EQ(added.texts(), a.messages);
    // The group lookup always comes first, followed by the case's own server calls.
    QStringList expected = QStringList{"select * from dw where unitid=? <- 2"} + a.serverCalls;
    // Only a Done case writes the row. Refused cases end after their checks.
    if (a.status == TCommandResult::Done)
        expected +=
            {"<begin>", "select max(userid) as maxuserid from czy",
             "insert into czy(userid,loginname,username,unitid)  values(?,?,?,?) <- 7 | ann | Ann | 2", "<commit>"};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

const QString Ownership = SqlServerOwnershipCall("ann");
const QString Rights = SqlServerRightsCall();
const QString UserOfLogin = "select * from czy where loginname=? order by userid <- ann";
// After a new login is made, it is given access to the database and then the role. Only the login
// is bound; the role name is part of the statement.
const QStringList LoginGetsTheRole = {"EXEC sp_grantdbaccess;1 @loginame <- ann", UseDb,
                                      "Exec sp_addrolemember 'ROLEPAPERWELL',? <- ann", UseDb, UseDb};

// Cases are named by their label. "Missing" makes the login with the encrypted password.
// "OwnedWithoutUser" finds no user of the login, resets its password and reports the takeover.
// "WithoutTheRights" stops after the rights check and names ALTER ANY LOGIN.
INSTANTIATE_TEST_SUITE_P(
    Owners, UsersSqlServerAdditionTest,
    ::testing::Values(
        AdditionCase{"Missing",
                     false,
                     false,
                     false,
                     true,
                     TCommandResult::Done,
                     {},
                     QStringList{Rights, Ownership,
                                 "EXEC sp_addlogin;1 @loginame, @passwd <- ann | " + EncryptPassword("pw"), UseDb} +
                         LoginGetsTheRole},
        AdditionCase{"OwnedWithoutUser",
                     true,
                     true,
                     false,
                     true,
                     TCommandResult::Done,
                     {"<LoginTakenOver:ann>"},
                     {Rights, Ownership, UserOfLogin,
                      "exec sp_password null,?,? <- " + EncryptPassword("pw") + " | ann", UseDb, UseDb}},
        AdditionCase{"OwnedWithAUser",
                     true,
                     true,
                     true,
                     true,
                     TCommandResult::Refused,
                     {"<LoginHasUser:ann:3>"},
                     {Rights, Ownership, UserOfLogin}},
        AdditionCase{"Foreign",
                     true,
                     false,
                     false,
                     true,
                     TCommandResult::Refused,
                     {"<LoginNotOwned:ann:ROLEPAPERWELL>"},
                     {Rights, Ownership}},
        AdditionCase{"WithoutTheRights",
                     false,
                     false,
                     false,
                     false,
                     TCommandResult::Refused,
                     {"<LoginRightsMissing:ALTER ANY LOGIN>"},
                     {Rights}}),
    [](const ::testing::TestParamInfo<AdditionCase>& info) { return std::string(info.param.label); });

// A reserved login is never made or asked about: the row alone is written.
TEST_F(UsersSqlServerTest, AReservedLoginGetsItsRowOnly) {
    answer("select * from dw where unitid=?", "unitid", 2);
    answer("select max(userid) as maxuserid from czy", "maxuserid", 6);
    // A login is asked for, yet for "Sa" no rights, ownership or login procedure is recorded. Only
    // the database switch comes before the row.
    TNewUser user{"Sa", "Admin", "pw", "pw", 2, true};
    const TUserResult added = AddUserCommand(*c, user);
    EXPECT_EQ(added.Status, TCommandResult::Done);
    EXPECT_TRUE(added.Messages.isEmpty());
    EXPECT_EQ(calls(), (QStringList{"select * from dw where unitid=? <- 2", UseDb, "<begin>",
                                    "select max(userid) as maxuserid from czy",
                                    "insert into czy(userid,loginname,username,unitid)  values(?,?,?,?) <- 7 | Sa | "
                                    "Admin | 2",
                                    "<commit>"}));
}

} // namespace
