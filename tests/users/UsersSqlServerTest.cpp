// SQL Server: the statements on groups and users, pinned through the recording stand-in (no SQL Server runs here).
// Every name travels as a bound value.
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "permissions/QxFunc.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"

#include <QRegularExpression>

namespace {

const QString Hostile = QStringLiteral("o'hare'); drop table dw; --");

using UsersSqlServerTest = SqlServerTestEnv;

TEST_F(UsersSqlServerTest, GroupStatements) {
    answer("select max(unitid) as maxid from dw", "maxid", 4);
    EXPECT_EQ(AddUnit(*c, Hostile).UnitID, 5);
    RenameUnit(*c, 5, Hostile + Hostile);
    UnitHasUsers(*c, 5);
    DeleteUnitRow(*c, 5);
    EXPECT_EQ(calls(), (QStringList{"<begin>", "select max(unitid) as maxid from dw",
                                    "insert into dw(unitid,unit) values(?,?) <- 5 | " + Hostile, "<commit>", "<begin>",
                                    "update dw set unit=? where unitid=? <- " + (Hostile + Hostile).left(50) + " | 5",
                                    "<commit>", "select * from czy where unitid=? <- 5", "<begin>",
                                    "delete from dw  where unitid=? <- 5", "<commit>"}));
}

TEST_F(UsersSqlServerTest, UserStatements) {
    answer("select max(userid) as maxuserid from czy", "maxuserid", 6);
    answer("select * from dw where unitid=?", "unitid", 2);
    TNewUser user{"ann", Hostile.left(20), "pw", "pw", 2, false};
    MsgRecorder boxes;
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    QString name = "Ann";
    ASSERT_EQ(EditUserCommand(*c, {7, 2, "ann", Hostile.left(20)}, name, 2).Outcome, TUserOutcome::Done);
    RenameUser(*c, 7, Hostile.left(20));
    DeleteUserRow(*c, 7);
    EXPECT_EQ(calls(), (QStringList{"select * from dw where unitid=? <- 2", "Use [paperwell]", "<begin>",
                                    "select max(userid) as maxuserid from czy",
                                    "insert into czy(userid,loginname,username,unitid)  values(?,?,?,?) <- 7 | ann | " +
                                        Hostile.left(20) + " | 2",
                                    "<commit>", "select * from dw where unitid=? <- 2", "<begin>",
                                    "update czy set username=?,unitid=? where userid=?  <- Ann | 2 | 7", "<commit>",
                                    "update czy set username=? where userid=? <- " + Hostile.left(20) + " | 7",
                                    "delete  from czy where userid=? <- 7"}));
}

// The login goes first; the permission rows and the row follow in one transaction, and only once the login is gone.
TEST_F(UsersSqlServerTest, DeletingAUserDropsItsLoginThenItsRows) {
    answer("sp_helpuser", "UserName", "ann");
    answer("sp_helplogins", "LoginName", "ann");
    const TUserInfo ann{7, 2, "ann", "Ann"};
    MsgRecorder boxes;
    const TUserResult deleted = DeleteUserCommand(*c, ann, DeleteUserQx);
    ASSERT_EQ(deleted.Outcome, TUserOutcome::Done);
    EXPECT_TRUE(deleted.Messages.isEmpty());
    const QStringList all = calls();
    const QStringList rows = {"<begin>", "delete  from qx where userid=? <- 7", "delete  from czy where userid=? <- 7",
                              "<commit>"};
    ASSERT_GE(all.size(), rows.size());
    EXPECT_EQ(all.mid(all.size() - rows.size()), rows);
    EXPECT_TRUE(all.indexOf(QRegularExpression("^EXEC sp_droplogin;1 .*<- ann$")) >= 0) << qPrintable(all.join('\n'));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(UsersSqlServerTest, AUserWhoseLoginTheServerKeepsIsKept) {
    answer("sp_helpuser", "UserName", "ann");
    answer("sp_helplogins", "LoginName", "ann");
    scope.log->failOn = "sp_droplogin";
    MsgRecorder boxes;
    const TUserResult kept = DeleteUserCommand(*c, {7, 2, "ann", "Ann"}, DeleteUserQx);
    EXPECT_EQ(kept.Outcome, TUserOutcome::Failed);
    EXPECT_EQ(kept.Status, TCommandResult::Failed);
    EXPECT_EQ(calls().filter("delete").size(), 0) << qPrintable(calls().join('\n'));
    ASSERT_EQ(kept.texts().size(), 1); // the server's refusal, once
    EXPECT_TRUE(kept.texts()[0].contains("recorded failure of: EXEC sp_droplogin")) << qPrintable(kept.texts()[0]);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(UsersSqlServerTest, RowsThatCannotBeDeletedAreRolledBackAndReported) {
    scope.log->failOn = "delete  from czy";
    MsgRecorder boxes;
    const TUserResult failed = DeleteUserCommand(*c, {7, 2, "sa", "Admin"}, DeleteUserQx);
    EXPECT_EQ(failed.Outcome, TUserOutcome::Failed);
    EXPECT_EQ(calls().filter(QRegularExpression("^(<|delete)")),
              (QStringList{"<begin>", "delete  from qx where userid=? <- 7", "delete  from czy where userid=? <- 7",
                           "<rollback>"}));
    ASSERT_EQ(failed.texts().size(), 1);
    EXPECT_TRUE(failed.texts()[0].contains("recorded failure of: delete  from czy")) << qPrintable(failed.texts()[0]);
    EXPECT_TRUE(failed.EngineMessage.startsWith("recorded failure of: delete  from czy"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

} // namespace
