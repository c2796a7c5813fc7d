// Groups and users on the real engines: SQLite files and the MariaDB test server, with the server logins of the
// product's users where the engine has them.
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "schema/DBCreate.h"
#include "security/SecurityFunc.h"
#include "support/Cipher.h"
#include "users/UnitFunc.h"
#include "users/UserCommands.h"

#include <QRandomGenerator>

namespace {

// The messages as their keys, so that a box shows which message it is, and whom it names where it names a login.
const char* const MessageKeys[] = {"IncompleteInfo", "PasswordNotEqual", "UserInfoTooLong",  "UnitNotValid",
                                   "AddUserFail",    "AddUserSuccess",   "SaveUserInfoFail", "UnitNotEmpty"};
// These texts hold %s, so the result shows the login the message names, such as
// <LoginRemovedAgain:login>.
const char* const KeysWithLogin[] = {"LoginRemovedAgain"};

// Runs groups and users against a fresh product database per engine. Every message text is
// replaced by its key in angle brackets, and every login of this test ends in one random suffix so
// that TearDown can find and drop them.
class UsersLiveTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QList<TLanguageStr> strs;
        for (const char* key : MessageKeys)
            strs.append({key, QString(key).toLower(), QString("<%1>").arg(key)});
        for (const char* key : KeysWithLogin)
            strs.append({key, QString(key).toLower(), QString("<%1:%s>").arg(key)});
        SetLanguageStrs(strs);
        // generate() % 0xFFFFFF gives 0 to 0xFFFFFE. Adding 0x1000000 always yields seven hex
        // digits, so right(6) keeps six, leading zeros included. For example, 0x2A becomes
        // 0x100002A, written as "100002a", which leaves "00002a".
        FSuffix = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF + 0x1000000, 16).right(6);
        c = openDatabase();
        ASSERT_TRUE(CreateProductDatabase(*c).done());
    }
    void TearDown() override {
        // Drops every non-role account on host % whose name holds the suffix, including logins a
        // failed test left behind.
        if (c && c->Connected() && isMariaDB()) {
            TMyQuery q(*c->Conn);
            OpenSQLText(q, "select User from mysql.user where Host='%' and is_role='N' and User like ?", false,
                        {u'%' + FSuffix + u'%'});
            for (; !q.eof(); q.next())
                ExecSQLText(*c, "DROP USER '" + q.asString("User") + "'@'%'", false);
        }
        c.reset();
        SetLanguageStrs({});
        DbTestEnv::TearDown();
    }

    // A login of this test (MariaDB accounts are server-wide).
    QString name(const QString& base) const { return base + FSuffix; }
    // The sql argument is everything after "from", for example "czy where loginname=?".
    int count(const QString& sql, const QVariantList& params = {}) {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, "select count(*) as n from " + sql, false, params);
        return q.asInteger("n");
    }
    // A file has no server accounts, so the count there is always 0.
    int accounts(const QString& login) {
        return isMariaDB() ? count("mysql.user where Host='%' and binary User=?", {login}) : 0;
    }

    TConnInfoPtr c;

private:
    QString FSuffix;
};

TEST_P(UsersLiveTest, GroupIdsStartAtOneAndTheHighestIsReused) {
    DeleteUnitRow(*c, 1); // the default group: the table is empty now
    EXPECT_EQ(GetNewUnitID(*c), 1);
    EXPECT_EQ(AddUnit(*c, "A").UnitID, 1);
    EXPECT_EQ(AddUnit(*c, "B").UnitID, 2);
    EXPECT_EQ(AddUnit(*c, "C").UnitID, 3);
    DeleteUnitRow(*c, 3);
    // After D the ids are 1, 2 and 3. Deleting 2 leaves 1 and 3, so E gets 4, not 2.
    EXPECT_EQ(AddUnit(*c, "D").UnitID, 3);
    DeleteUnitRow(*c, 2);
    EXPECT_EQ(AddUnit(*c, "E").UnitID, 4); // only the highest id comes back
    QStringList names;
    for (const TUnit& unit : ReadUnits(*c))
        names.append(unit.Unit);
    EXPECT_EQ(names, (QStringList{"A", "D", "E"}));
}

// A group name as typed and as it must be stored.
struct NameCase {
    const char* label;
    QString typed;
    QString stored;
};

// What the group manager shows is what is stored, whatever the name holds.
TEST_P(UsersLiveTest, GroupNamesAreStoredAsTypedUpToFiftyCharacters) {
    // The face is one character made of two UTF-16 units, so QString counts it as 2.
    const QString face = QString::fromUtf16(u"\U0001F600");
    // Long has 51 units cut to 50. At the cut, 49 plus the pair is 51, and cutting at 50 would
    // split the pair, so both units are dropped. With 48 the pair fits in 50 and stays. Blanks
    // alone become empty, but blanks around text are kept.
    const NameCase cases[] = {
        {"Quotes", "O'Brien's \"team\"", "O'Brien's \"team\""},
        {"FiftyQuotes", QString(60, u'\''), QString(50, u'\'')},
        {"Long", QString(49, u'x') + "yz", QString(49, u'x') + "y"},
        {"SurrogatePairAtTheCut", QString(49, u'x') + face, QString(49, u'x')},
        {"PairThatFits", QString(48, u'x') + face, QString(48, u'x') + face},
        {"Blank", "   ", ""},
        {"LeadingBlanksKept", "  a ", "  a "},
        {"Chinese", QString::fromUtf16(u"财务部 '一'"), QString::fromUtf16(u"财务部 '一'")},
        {"Statement", "x'); drop table dw; --", "x'); drop table dw; --"},
    };
    for (const NameCase& n : cases) {
        SCOPED_TRACE(n.label);
        const TUnit added = AddUnit(*c, n.typed);
        EXPECT_EQ(added.Unit, n.stored);
        // Renaming to a different name first makes the rename back a real change. Each rename
        // returns the name as stored.
        EXPECT_EQ(RenameUnit(*c, added.UnitID, n.typed + "!"), UnitNameToStore(n.typed + "!"));
        EXPECT_EQ(RenameUnit(*c, added.UnitID, n.typed), n.stored);
        TMyQuery q(*c->Conn);
        // Reads dw directly, so the check does not depend on ReadUnits.
        OpenSQLText(q, "select unit from dw where unitid=?", false, {added.UnitID});
        EXPECT_EQ(q.asString("unit"), n.stored);
    }
}

TEST_P(UsersLiveTest, AGroupWithUsersIsKnown) {
    const TUnit sales = AddUnit(*c, "Sales");
    EXPECT_FALSE(UnitHasUsers(*c, sales.UnitID));
    // The last field is false, so no login is made.
    TNewUser user{name("ann"), "Ann", "pw", "pw", sales.UnitID, false};
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    EXPECT_TRUE(UnitHasUsers(*c, sales.UnitID));
    // The user went into Sales, so the default group still has none.
    EXPECT_FALSE(UnitHasUsers(*c, 1));
}

// A group with users is refused before anyone is asked; an empty one goes only when the question is answered yes.
TEST_P(UsersLiveTest, AGroupIsDeletedOnlyWithoutUsersAndWhenConfirmed) {
    const TUnit sales = AddUnit(*c, "Sales");
    MsgRecorder boxes;
    TNewUser user{name("hal"), "Hal", "", "", sales.UnitID, false};
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    int asked = 0;
    // Builds a confirmation callback that counts its calls and returns the given answer.
    const auto answer = [&asked](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    const TCommandResult refused = DeleteUnitCommand(*c, sales.UnitID, answer(true));
    EXPECT_EQ(refused.Status, TCommandResult::Refused);
    // The refusal came before the question, so the callback was never called.
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(refused.Messages.size(), 1);
    EXPECT_EQ(refused.Messages[0].Kind, TMessageKind::Warning);
    EXPECT_EQ(refused.Messages[0].Text, "<UnitNotEmpty>");
    EXPECT_TRUE(UnitExists(*c, sales.UnitID));

    const TUnit empty = AddUnit(*c, "Empty");
    const TCommandResult declined = DeleteUnitCommand(*c, empty.UnitID, answer(false));
    EXPECT_EQ(declined.Status, TCommandResult::Cancelled);
    EXPECT_TRUE(declined.Messages.isEmpty());
    EXPECT_TRUE(UnitExists(*c, empty.UnitID));
    const TCommandResult deleted = DeleteUnitCommand(*c, empty.UnitID, answer(true));
    EXPECT_EQ(deleted.Status, TCommandResult::Done);
    EXPECT_TRUE(deleted.Messages.isEmpty());
    EXPECT_FALSE(UnitExists(*c, empty.UnitID));
    EXPECT_EQ(asked, 2);
    // The command itself shows no box; its messages come back in the result.
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A new user the command must refuse, with the outcome, message key and message kind expected.
struct RefusalCase {
    const char* label;
    TNewUser user;
    TUserOutcome outcome;
    const char* message;
    TMessageKind kind; // the icon of the window's box
};

// Every refusal comes before anything is written or made on the server. Passwords that differ are a reason only where
// a login is made of them (not on a file: see below).
TEST_P(UsersLiveTest, ANewUserIsRefusedBeforeAnythingIsMade) {
    const QString login = name("bo");
    // Group 0 counts as missing information, while group 77 is a group that does not exist.
    // LoginOf21 pads the suffixed login with x to 21 characters.
    const RefusalCase cases[] = {
        {"NoLogin", {"  ", "Bo", "pw", "pw", 1}, TUserOutcome::Incomplete, "IncompleteInfo", TMessageKind::Warning},
        {"NoName", {login, "", "pw", "pw", 1}, TUserOutcome::Incomplete, "IncompleteInfo", TMessageKind::Warning},
        {"NoGroup", {login, "Bo", "pw", "pw", 0}, TUserOutcome::Incomplete, "IncompleteInfo", TMessageKind::Warning},
        {"PasswordsDiffer",
         {login, "Bo", "pw", "pW", 1},
         TUserOutcome::PasswordsDiffer,
         "PasswordNotEqual",
         TMessageKind::Error},
        {"LoginOf21",
         {login + QString(21 - login.size(), u'x'), "Bo", "pw", "pw", 1},
         TUserOutcome::TooLong,
         "UserInfoTooLong",
         TMessageKind::Error},
        {"NameOf21",
         {login, QString(21, u'n'), "pw", "pw", 1},
         TUserOutcome::TooLong,
         "UserInfoTooLong",
         TMessageKind::Error},
        {"GroupGone", {login, "Bo", "pw", "pw", 77}, TUserOutcome::UnitNotValid, "UnitNotValid", TMessageKind::Error},
    };
    for (RefusalCase r : cases) {
        SCOPED_TRACE(r.label);
        // On a file, differing passwords are no reason to refuse, so that case is skipped there.
        if (r.outcome == TUserOutcome::PasswordsDiffer && !isMariaDB())
            continue;
        MsgRecorder boxes;
        const TUserResult refused = AddUserCommand(*c, r.user);
        EXPECT_EQ(refused.Outcome, r.outcome);
        EXPECT_EQ(refused.Status, TCommandResult::Refused);
        // texts() gives the message texts, each here its key in angle brackets.
        EXPECT_EQ(refused.texts(), QStringList{QString("<%1>").arg(r.message)});
        ASSERT_EQ(refused.Messages.size(), 1);
        EXPECT_EQ(refused.Messages[0].Kind, r.kind);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        // No row and no server account was made for any refused user.
        EXPECT_EQ(count("czy"), 0);
        EXPECT_EQ(accounts(r.user.LoginName), 0);
    }
}

// Where no login is made, nothing is made of the password: passwords that differ are no reason to refuse the user.
TEST_P(UsersLiveTest, DifferingPasswordsMatterOnlyWhereALoginIsMade) {
    TNewUser noLogin{name("jo"), "Jo", "pw", "pW", 1, false};
    const TUserResult added = AddUserCommand(*c, noLogin);
    EXPECT_EQ(added.Outcome, TUserOutcome::Done);
    EXPECT_TRUE(added.Messages.isEmpty());
    EXPECT_EQ(accounts(noLogin.LoginName), 0);
    // A file makes no login, whatever is asked.
    TNewUser asked{name("ki"), "Ki", "pw", "pW", 1, true};
    const TUserResult second = AddUserCommand(*c, asked);
    // On MariaDB, asking for a login with differing passwords refuses the user. On a file the user
    // is added.
    EXPECT_EQ(second.Outcome, isMariaDB() ? TUserOutcome::PasswordsDiffer : TUserOutcome::Done);
    // MariaDB has only Jo's row; a file has both Jo's and Ki's.
    EXPECT_EQ(count("czy"), isMariaDB() ? 1 : 2);
    EXPECT_EQ(accounts(asked.LoginName), 0);
}

// A password and its confirmation are trimmed alike: the same text with a trailing blank is the same password.
TEST_P(UsersLiveTest, ANewUserGetsTheNextIdAndALoginThatReachesTheProductTables) {
    const QString login = name("cy");
    // Login, name and passwords are padded to check that they are trimmed alike.
    TNewUser user{" " + login + " ", " Cy ", "s'cret ", "s'cret ", 1, true};
    MsgRecorder boxes;
    const TUserResult added = AddUserCommand(*c, user);
    ASSERT_EQ(added.Outcome, TUserOutcome::Done);
    EXPECT_TRUE(added.Messages.isEmpty()); // the dialog says it was added
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // The command writes the trimmed texts back into the struct it was given.
    EXPECT_EQ(user.LoginName, login); // the dialog shows the trimmed texts
    EXPECT_EQ(user.UserName, "Cy");
    const QList<TUserInfo> users = ReadUsers(*c, 0);
    ASSERT_EQ(users.size(), 1);
    // The first user gets id 1.
    EXPECT_EQ(users[0].Userid, 1);
    EXPECT_EQ(users[0].LoginName, login);
    EXPECT_EQ(users[0].UnitID, 1);
    if (isMariaDB()) {
        int rows = -1;
        // Counting czy as the new login shows that the login can read the product tables.
        EXPECT_EQ(RunAs(dbInfo(), login, EncryptPassword("s'cret"), "select count(*) as n from czy", &rows), "");
        EXPECT_EQ(rows, 1);
    }
    TNewUser second{name("di"), "Di", "", "", 1, false};
    ASSERT_EQ(AddUserCommand(*c, second).Outcome, TUserOutcome::Done);
    // The next user gets id 2.
    EXPECT_EQ(ReadUser(*c, 2)->LoginName, second.LoginName);
    EXPECT_EQ(accounts(second.LoginName), 0); // no login asked for
}

// A row that cannot be written after its login was made takes the login with it, and says so.
TEST_P(UsersLiveTest, NoLoginIsLeftWithoutItsRow) {
    const QString login = name("ed");
    // A row at id 9 with the same login makes the insert fail after the login is made.
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(9,?,'Old',1)", false, {login});
    TNewUser user{login, "Ed", "pw", "pw", 1, true};
    MsgRecorder boxes;
    const TUserResult failed = AddUserCommand(*c, user);
    EXPECT_EQ(failed.Outcome, TUserOutcome::Failed);
    EXPECT_EQ(failed.Status, TCommandResult::Failed);
    EXPECT_FALSE(failed.EngineMessage.isEmpty());
    // The failure text is the AddUserFail message, a CRLF and the engine's message. On MariaDB a
    // second message names the login that was removed.
    QStringList expected{"<AddUserFail>\r\n" + failed.EngineMessage};
    if (isMariaDB())
        expected.append("<LoginRemovedAgain:" + login + '>');
    EXPECT_EQ(failed.texts(), expected);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(accounts(login), 0);
    // Only the row inserted beforehand remains.
    EXPECT_EQ(count("czy"), 1);
}

// A reserved login is never made or changed: the row alone is written.
TEST_P(UsersLiveTest, AReservedLoginGetsItsRowOnly) {
    // The reserved name differs by engine.
    const QString reserved = isMariaDB() ? "root" : "sa";
    TNewUser user{reserved, "Admin", "pw", "pw", 1, true};
    EXPECT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    // Exactly one row is written for the reserved name.
    EXPECT_EQ(count("czy where loginname=?", {reserved}), 1);
}

TEST_P(UsersLiveTest, EditingAUserSavesTheTrimmedNameAndGroup) {
    TNewUser user{name("fay"), "Fay", "", "", 1, false};
    MsgRecorder boxes;
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    const TUserInfo fay = *ReadUser(*c, 1);
    const TUnit sales = AddUnit(*c, "Sales");
    // 21 characters is over the name limit.
    QString newName = QString(21, u'f');
    const TUserResult tooLong = EditUserCommand(*c, fay, newName, sales.UnitID);
    EXPECT_EQ(tooLong.Outcome, TUserOutcome::TooLong);
    newName = " Fay O'Neil ";
    // No group 99 exists, so the edit is refused as an invalid group.
    const TUserResult noGroup = EditUserCommand(*c, fay, newName, 99);
    EXPECT_EQ(noGroup.Outcome, TUserOutcome::UnitNotValid);
    EXPECT_EQ(EditUserCommand(*c, fay, newName, sales.UnitID).Outcome, TUserOutcome::Done);
    // The command trims newName in place.
    EXPECT_EQ(newName, "Fay O'Neil");
    const TUserInfo saved = *ReadUser(*c, 1);
    EXPECT_EQ(saved.UserName, "Fay O'Neil");
    EXPECT_EQ(saved.UnitID, sales.UnitID);
    EXPECT_EQ(saved.LoginName, fay.LoginName);
    EXPECT_EQ(tooLong.texts() + noGroup.texts(), (QStringList{"<UserInfoTooLong>", "<UnitNotValid>"}));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(UsersLiveTest, UsersAreListedByGroupOrByNameLeavingOutTheExcluded) {
    const TUnit sales = AddUnit(*c, "Sales");
    for (const auto& [login, userName, unit] :
         {std::tuple{name("g1"), "Zoe", 1}, {name("g2"), "Abe", sales.UnitID}, {name("g3"), "Max", sales.UnitID}}) {
        TNewUser user{login, userName, "", "", unit, false};
        ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    }
    const auto names = [](const QList<TUserInfo>& users) {
        QStringList out;
        for (const TUserInfo& u : users)
            out.append(u.UserName);
        return out;
    };
    // Group 0 lists every user, here in name order.
    EXPECT_EQ(names(ReadUsers(*c, 0)), (QStringList{"Abe", "Max", "Zoe"}));
    QStringList inSales = names(ReadUsers(*c, sales.UnitID));
    // The group's order is not checked, so its names are sorted first.
    inSales.sort();
    EXPECT_EQ(inSales, (QStringList{"Abe", "Max"}));
    // The third argument leaves out user id 2. The ids follow the adding order (1 Zoe, 2 Abe, 3
    // Max), so Abe is left out.
    EXPECT_EQ(names(ReadUsers(*c, 0, {2})), (QStringList{"Max", "Zoe"}));
}

// Each test runs once on an SQLite file and once on MariaDB.
INSTANTIATE_TEST_SUITE_P(Engines, UsersLiveTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
