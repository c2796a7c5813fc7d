// A MariaDB server that several product databases share, as the console's commands treat its accounts: a database's
// users reach that database alone, and the console changes only the accounts that hold the database's role. The
// accounts that are not the console's are made by "the DBA", the test's own connection to the server.
#include "SecurityTestEnv.h"

#include "common/CutBackend.h"
#include "common/DbTestEnv.h"
#include "i18n/LanStr.h"
#include "permissions/QxFunc.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/Cipher.h"
#include "users/LoginCheck.h"
#include "users/UserCommands.h"
#include "users/UserFunc.h"

#include <QRandomGenerator>

#include <functional>

namespace {

// 'text' for the DBA's statements.
QString literal(const QString& text) { return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\''; }
QString account(const QString& login) { return literal(login) + QStringLiteral("@'%'"); }

// Two whole product databases on the test server, made as the console makes them, each with its role: the test's
// own (A, on connection a) and a second one (B, on b). Every account of the test carries the test's suffix and goes
// afterwards, as does B; the roles go with the test's role name (DbTestEnv).
class SharedServerTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSecurityMarkers();
        FSuffix = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF + 0x1000000, 16).right(6);
        dbA = dbInfo().DBName;
        dbB = dbA + "_b";
        MariaDbAdmin({"CREATE DATABASE " + dbB});
        FAdminDefaultRole = adminDefaultRole();
        a = openDatabase();
        b = open(dbB);
        for (const TConnInfoPtr& c : {a, b}) {
            ASSERT_TRUE(c && c->Connected());
            ASSERT_TRUE(CreateProductDatabase(*c).done());
        }
    }

    void TearDown() override {
        if (!FSuffix.isEmpty()) {
            QStringList drops;
            for (const QString& login : MariaDbColumn("select User from mysql.user where Host='%' and is_role='N' "
                                                      "and User like ?",
                                                      {u'%' + FSuffix + u'%'}))
                drops.append("DROP USER " + account(login));
            drops.append("DROP DATABASE IF EXISTS " + dbB);
            // Should the console have changed the test account's own default role, it is put back for the tests
            // that run beside this one.
            if (adminDefaultRole() != FAdminDefaultRole)
                drops.append(FAdminDefaultRole.isEmpty() ? QString("SET DEFAULT ROLE NONE")
                                                         : "SET DEFAULT ROLE `" + FAdminDefaultRole + '`');
            MariaDbAdmin(drops);
        }
        for (TConnInfoPtr* c : {&a, &b, &other})
            if (*c) {
                (*c)->Close();
                c->reset();
            }
        SetLanguageStrs({});
        DbTestEnv::TearDown();
    }

    QString name(const QString& base) const { return base + FSuffix; }
    QString adminDefaultRoleBefore() const { return FAdminDefaultRole; }

    // A connection of its own to a database of the server: as the test's administrator, or as the login.
    TConnInfoPtr open(const QString& db, const QString& login = QString(), const QString& password = QString()) {
        TDBInfo d = dbInfo();
        d.DBName = db;
        if (!login.isEmpty()) {
            d.UserName = login;
            d.UserPassword = password;
        }
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        EXPECT_TRUE(OpenDB(c, d, {.SkipLookups = true}, error)) << qPrintable(error);
        return c;
    }

    // Logs in as the login to the database and runs the statement there; empty when it worked, else the error.
    QString reach(const QString& login, const QString& password, const QString& db,
                  const QString& sql = "select count(*) as n from czy") {
        TDBInfo d = dbInfo();
        d.DBName = db;
        return RunAs(d, login, password, sql);
    }
    // The login reaches the database's rows, reading and writing.
    bool reachesRows(const QString& login, const QString& password, const QString& db) {
        return reach(login, password, db).isEmpty() &&
               reach(login, password, db, "update czy set username=username where userid<0").isEmpty();
    }

    static int accounts(const QString& login) {
        return MariaDbColumn("select Host from mysql.user where binary User=? and is_role='N'", {login}).size();
    }
    static QString defaultRole(const QString& login) {
        return MariaDbColumn("select default_role from mysql.user where binary User=? and Host='%'", {login}).value(0);
    }
    static int roles(const QString& role) {
        return MariaDbColumn("select User from mysql.user where is_role='Y' and binary User=?", {role}).size();
    }
    // The default role of the test's own account, which the console must leave alone.
    static QString adminDefaultRole() {
        return MariaDbColumn("select default_role from mysql.user where binary User=? and Host='%'",
                             {MariaDbServer()->User})
            .value(0);
    }

    static TUserResult addUser(TConnInfo& c, const QString& login, const QString& password, bool createLogin = true) {
        TNewUser user{login, "N", password, password, 1, createLogin};
        return AddUserCommand(c, user);
    }
    static TUserResult deleteUser(TConnInfo& c, const QString& login) {
        const std::optional<TUserInfo> user = ReadUserByLogin(c, login);
        if (!user) {
            ADD_FAILURE() << "no user " << qPrintable(login);
            return {};
        }
        return DeleteUserCommand(c, *user, DeleteUserQx);
    }
    static int userRows(const QString& db, const QString& login) {
        return MariaDbColumn("select userid from `" + db + "`.czy where loginname=?", {login}).size();
    }

    TConnInfoPtr a;
    TConnInfoPtr b;
    TConnInfoPtr other; // a connection that a test opens as another account
    QString dbA;
    QString dbB;

private:
    QString FSuffix;
    QString FAdminDefaultRole;
};

// Each database's users reach its rows, reading and writing, and neither the other database nor its tables by name.
TEST_P(SharedServerTest, AUserReachesItsOwnDatabaseAlone) {
    const QString ofA = name("ua");
    const QString ofB = name("ub");
    ASSERT_TRUE(addUser(*a, ofA, "pa").done());
    ASSERT_TRUE(addUser(*b, ofB, "pb").done());
    const struct {
        QString login;
        QString password;
        QString own;
        QString foreign;
    } users[] = {{ofA, EncryptPassword("pa"), dbA, dbB}, {ofB, EncryptPassword("pb"), dbB, dbA}};
    for (const auto& u : users) {
        SCOPED_TRACE(qPrintable(u.login));
        EXPECT_TRUE(reachesRows(u.login, u.password, u.own));
        EXPECT_EQ(reach(u.login, u.password, u.own, "insert into dw(unitid,unit) values(5,'mine')"), "");
        EXPECT_TRUE(reach(u.login, u.password, u.foreign).contains("denied"));
        const QString there = '`' + u.foreign + "`.";
        for (const QString& sql : {"select count(*) as n from " + there + "czy",
                                   "insert into " + there + "dw(unitid,unit) values(6,'theirs')",
                                   "update " + there + "czy set username='x'", "delete from " + there + "czy"})
            EXPECT_TRUE(reach(u.login, u.password, u.own, sql).contains("denied")) << qPrintable(sql);
        // The refused writes left the other database as it was.
        EXPECT_EQ(MariaDbColumn("select unit from `" + u.foreign + "`.dw where unitid=6"), QStringList());
        EXPECT_EQ(MariaDbColumn("select username from `" + u.foreign + "`.czy"), QStringList{"N"});
    }
}

// The accounts that are not the database's own: the commands that would change them refuse with the reason, the
// user's row alone can be written, and deleting the user deletes its rows and leaves the account as it was. A
// reserved login is known by its name: a user with it gets its row, and no reason is told.
TEST_P(SharedServerTest, AnAccountThatIsNotTheDatabasesIsLeftAsItWas) {
    const QString backup = name("backup");
    const QString ofB = name("ofb");
    const QString dba = name("dba");
    const QString admin = name("adm");
    MariaDbAdmin({"CREATE USER " + account(backup) + " IDENTIFIED BY 'backup pw'",
                  "GRANT SELECT, LOCK TABLES ON `" + dbA + "`.* TO " + account(backup),
                  "CREATE USER " + account(dba) + " IDENTIFIED BY 'dba pw'",
                  "GRANT CREATE USER ON *.* TO " + account(dba),
                  "GRANT `" + DatabaseRoleName(*a) + "` TO " + account(dba) + " WITH ADMIN OPTION",
                  "CREATE USER " + account(admin) + " IDENTIFIED BY 'adm pw'",
                  "GRANT ALL PRIVILEGES ON *.* TO " + account(admin) + " WITH GRANT OPTION",
                  "GRANT `" + DatabaseRoleName(*a) + "` TO " + account(admin) + " WITH ADMIN OPTION"});
    ASSERT_TRUE(addUser(*b, ofB, "pb").done());
    other = open(dbA, admin, "adm pw");
    const QString roleA = DatabaseRoleName(*a);
    const struct {
        const char* label;
        QString login;
        TConnInfo* c; // the administrator's connection to database A
        TAccountOwner owner;
        QString leftAlone; // the reason; empty: none is told
        QString password;  // the account's own, with which it still reaches...
        QString reaches;   // ...this database, where it has rights
    } cases[] = {
        {"AnotherProgramsAccount", backup, a.get(), TAccountOwner::Foreign, Marker("LoginNotOwned", backup, roleA),
         "backup pw", dbA},
        {"AnotherDatabasesUser", ofB, a.get(), TAccountOwner::Foreign, Marker("LoginNotOwned", ofB, roleA),
         EncryptPassword("pb"), dbB},
        {"AnAdministratorOfTheRole", dba, a.get(), TAccountOwner::Foreign, Marker("LoginNotOwned", dba, roleA),
         "dba pw", "information_schema"},
        {"TheAdministratorsOwn", admin, other.get(), TAccountOwner::Administrator, Marker("LoginIsYours", admin),
         "adm pw", dbA},
        {"Reserved", "root", a.get(), TAccountOwner::Reserved, QString(), QString(), QString()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        TConnInfo& c = *each.c;
        const QStringList before = MariaDbAccountState(each.login);
        EXPECT_EQ(AccountOwner(c, each.login), each.owner);
        const QString refusal =
            each.leftAlone.isEmpty() ? Marker("ReservedLoginsLeftAlone", each.login) : each.leftAlone;

        MsgRecorder boxes;
        const TUserResult withLogin = addUser(c, each.login, "new pw");
        if (each.owner == TAccountOwner::Reserved) {
            EXPECT_EQ(withLogin.Status, TCommandResult::Done); // the row alone, as without a login
            EXPECT_TRUE(withLogin.Messages.isEmpty());
        } else {
            EXPECT_EQ(withLogin.Status, TCommandResult::Refused);
            EXPECT_EQ(withLogin.texts(), QStringList{each.leftAlone});
            EXPECT_EQ(userRows(dbA, each.login), 0);
            const TUserResult rowAlone = addUser(c, each.login, "", false);
            EXPECT_EQ(rowAlone.Status, TCommandResult::Done);
            EXPECT_TRUE(rowAlone.Messages.isEmpty());
        }
        EXPECT_EQ(userRows(dbA, each.login), 1);
        EXPECT_EQ(MariaDbAccountState(each.login), before);

        QStringList asked;
        const QList<std::pair<const char*, std::function<TCommandResult()>>> changes = {
            {"SetUserPassword", [&] { return SetUserPassword(c, each.login, "new pw"); }},
            {"RecreateUserLogin", [&] { return RecreateUserLogin(c, each.login, "default pw"); }},
            {"DropUserLogin", [&] { return DropUserLogin(c, each.login, Answering(true, &asked)); }},
        };
        for (const auto& [command, run] : changes) {
            const TCommandResult refused = run();
            EXPECT_EQ(refused.Status, TCommandResult::Refused) << command;
            EXPECT_EQ(refused.texts(), QStringList{refusal}) << command;
        }
        EXPECT_EQ(asked, QStringList{Marker("DropLogin", each.login)});
        EXPECT_EQ(MariaDbAccountState(each.login), before);

        const TUserResult deleted = deleteUser(c, each.login);
        EXPECT_EQ(deleted.Status, TCommandResult::Done);
        EXPECT_EQ(deleted.texts(), each.leftAlone.isEmpty() ? QStringList() : QStringList{each.leftAlone});
        EXPECT_EQ(userRows(dbA, each.login), 0);
        EXPECT_EQ(MariaDbAccountState(each.login), before);
        if (!each.reaches.isEmpty()) {
            EXPECT_EQ(reach(each.login, each.password, each.reaches, "select 1 as n"), "");
        }
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
}

// A login that two databases share (as the move off the shared role of earlier builds leaves one) reaches both; each
// database's deletion of its user takes that database's role alone, and the last one takes the account.
TEST_P(SharedServerTest, ALoginOfTwoDatabasesGoesWithItsLastUser) {
    const QString login = name("both");
    const QString password = EncryptPassword("pw");
    ASSERT_TRUE(addUser(*a, login, "pw").done());
    GrantDBAccess(*b, login, dbB);
    ASSERT_TRUE(addUser(*b, login, "", false).done());
    EXPECT_TRUE(reachesRows(login, password, dbA));
    EXPECT_TRUE(reachesRows(login, password, dbB));
    EXPECT_EQ(AccountOwner(*a, login), TAccountOwner::Owned);
    EXPECT_EQ(AccountOwner(*b, login), TAccountOwner::Owned);
    EXPECT_TRUE(AccountHoldsOtherRights(*a, login));

    MsgRecorder boxes;
    const TUserResult first = deleteUser(*a, login);
    EXPECT_EQ(first.Status, TCommandResult::Done);
    EXPECT_EQ(first.texts(), QStringList{Marker("LoginKeptOtherRights", login)});
    EXPECT_EQ(userRows(dbA, login), 0);
    EXPECT_EQ(accounts(login), 1);
    EXPECT_EQ(AccountOwner(*a, login), TAccountOwner::Foreign);
    EXPECT_TRUE(reach(login, password, dbA).contains("denied"));
    EXPECT_TRUE(reachesRows(login, password, dbB));
    EXPECT_EQ(defaultRole(login), DatabaseRoleName(*b));

    const TUserResult last = deleteUser(*b, login);
    EXPECT_EQ(last.Status, TCommandResult::Done);
    EXPECT_TRUE(last.Messages.isEmpty()) << qPrintable(last.texts().join(" | "));
    EXPECT_EQ(userRows(dbB, login), 0);
    EXPECT_EQ(accounts(login), 0);
    EXPECT_TRUE(reach(login, password, dbB).contains("Access denied"));
    EXPECT_EQ(roles(RoleName() + '#' + login), 0); // its own role, which held both, went before
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A login of two databases, whose own role holds both, deleted from one database with the connection cut at each
// statement in turn, then deleted again where its row stayed: whatever the cut left, the user ends gone from that
// database, its account out of it, and the other database's user as it was.
TEST_P(SharedServerTest, ADeletionCutAnywhereLeavesTheLoginOutOfTheDatabase) {
    const QString password = EncryptPassword("pw");
    for (int calls = 0;; ++calls) {
        SCOPED_TRACE(calls);
        const QString login = name(QString("cut%1_").arg(calls));
        ASSERT_TRUE(addUser(*a, login, "pw").done());
        GrantDBAccess(*b, login, dbB);
        ASSERT_TRUE(addUser(*b, login, "", false).done());
        ASSERT_EQ(defaultRole(login), RoleName() + '#' + login);
        const std::optional<TUserInfo> user = ReadUserByLogin(*a, login);
        ASSERT_TRUE(user);

        auto cut = std::make_shared<TCut>();
        TUserResult first;
        int made = 0;
        {
            TCutScope scope(cut);
            TConnInfoPtr c = open(dbA);
            cut->callsLeft = calls;
            const int before = cut->callsMade;
            first = DeleteUserCommand(*c, *user, DeleteUserQx);
            made = cut->callsMade - before;
            c->Close();
        }
        if (userRows(dbA, login) > 0) {
            EXPECT_FALSE(first.done());
            const TUserResult rerun = deleteUser(*a, login);
            EXPECT_EQ(rerun.Status, TCommandResult::Done) << qPrintable(rerun.texts().join(" | "));
        }
        EXPECT_EQ(userRows(dbA, login), 0);
        EXPECT_TRUE(reach(login, password, dbA).contains("denied"));
        EXPECT_TRUE(reachesRows(login, password, dbB));
        EXPECT_TRUE(CheckLogins(*b).Value.isEmpty());
        if (made < calls) // the deletion ran to its end before the cut
            break;
    }
}

// An administrator whose account may make logins but lacks a right that making one for the database needs: making a
// login is refused naming what it lacks, before anything is made. Without reading the server's accounts, deleting a
// user fails with the server's refusal to tell whose the login is, and the rows and the account stay.
TEST_P(SharedServerTest, ALimitedAdministratorChangesNoAccount) {
    const QString owned = name("ann");
    ASSERT_TRUE(addUser(*a, owned, "pw").done());
    const QStringList ownedBefore = MariaDbAccountState(owned);
    const QString roleA = '`' + DatabaseRoleName(*a) + '`';
    const QString adminOption = "GRANT " + roleA + " TO %1 WITH ADMIN OPTION";
    const struct {
        const char* label;
        QStringList grants; // beyond CREATE USER and the database
        QString lacks;
    } cases[] = {
        {"NeitherReadingNorChanging", {adminOption}, "SELECT ON mysql.*; UPDATE ON mysql.*"},
        {"ReadingOnly", {adminOption, "GRANT SELECT ON mysql.* TO %1"}, "UPDATE ON mysql.*"},
        {"WithoutTheRolesAdminOption", {"GRANT SELECT, UPDATE ON mysql.* TO %1"}, roleA + " WITH ADMIN OPTION"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const QString limited = name(QString("lim%1_").arg(&each - cases));
        QStringList statements = {"CREATE USER " + account(limited) + " IDENTIFIED BY 'lim pw'",
                                  "GRANT CREATE USER ON *.* TO " + account(limited),
                                  "GRANT ALL ON `" + dbA + "`.* TO " + account(limited)};
        for (const QString& grant : each.grants)
            statements.append(grant.arg(account(limited)));
        MariaDbAdmin(statements);
        other = open(dbA, limited, "lim pw");
        EXPECT_EQ(MissingLoginRights(*other), each.lacks.split("; "));

        const QString fresh = name(QString("new%1_").arg(&each - cases));
        MsgRecorder boxes;
        const TUserResult added = addUser(*other, fresh, "pw");
        EXPECT_EQ(added.Status, TCommandResult::Refused);
        EXPECT_EQ(added.texts(), QStringList{Marker("LoginRightsMissing", each.lacks)});
        const TCommandResult recreated = RecreateUserLogin(*other, fresh, "default pw");
        EXPECT_EQ(recreated.Status, TCommandResult::Refused);
        EXPECT_EQ(recreated.texts(), QStringList{Marker("LoginRightsMissing", each.lacks)});
        EXPECT_EQ(accounts(fresh), 0);
        EXPECT_EQ(userRows(dbA, fresh), 0);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        other->Close();
    }

    // Without reading the server's accounts no check gives an answer, and the user stays whole. Opening the database
    // tells nothing of the shared role then, and fails not.
    other = open(dbA, name("lim0_"), "lim pw");
    EXPECT_EQ(SharedRoleNotice(*other), std::nullopt);
    EXPECT_THROW(UsesSharedRole(*other), EDatabaseError);
    EXPECT_THROW(AccountOwner(*other, owned), EDatabaseError);
    EXPECT_THROW(LoginExists(*other, owned), EDatabaseError);
    EXPECT_THROW(DBUserExists(*other, owned), EDatabaseError);
    const TUserResult deleted = deleteUser(*other, owned);
    EXPECT_EQ(deleted.Status, TCommandResult::Failed);
    EXPECT_EQ(deleted.texts(), QStringList{deleted.EngineMessage});
    EXPECT_TRUE(deleted.EngineMessage.contains("denied")) << qPrintable(deleted.EngineMessage);
    EXPECT_EQ(userRows(dbA, owned), 1);
    EXPECT_EQ(MariaDbAccountState(owned), ownedBefore);
    EXPECT_TRUE(reachesRows(owned, EncryptPassword("pw"), dbA));
}

// What an addition leaves when it stops before the user's row: the database's account without a user, with or without
// the role it logs in with. Adding the user again completes it: the row, the new password, the default role.
TEST_P(SharedServerTest, AnInterruptedAdditionIsCompletedByAddingTheUserAgain) {
    const QString roleA = DatabaseRoleName(*a);
    const struct {
        const char* label;
        std::function<void(const QString& login)> leave;
    } cases[] = {
        {"MadeWithItsRoleAlone", [&](const QString& login) { AddLogin(*a, login, EncryptPassword("old")); }},
        {"MadeWholeWithoutItsRow",
         [&](const QString& login) { MakeUserLogin(*a, login, "old", TAccountOwner::Missing); }},
        {"WithoutItsDefaultRole",
         [&](const QString& login) {
             MakeUserLogin(*a, login, "old", TAccountOwner::Missing);
             MariaDbAdmin({"SET DEFAULT ROLE NONE FOR " + account(login)});
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const QString login = name(QString("int%1_").arg(&each - cases));
        each.leave(login);
        ASSERT_EQ(AccountOwner(*a, login), TAccountOwner::Owned);
        MsgRecorder boxes;
        const TUserResult added = addUser(*a, login, "new");
        EXPECT_EQ(added.Status, TCommandResult::Done);
        EXPECT_EQ(added.texts(), QStringList{Marker("LoginTakenOver", login)});
        const std::optional<TUserInfo> user = ReadUserByLogin(*a, login);
        ASSERT_TRUE(user);
        EXPECT_TRUE(reachesRows(login, EncryptPassword("new"), dbA));
        EXPECT_TRUE(reach(login, EncryptPassword("old"), dbA).contains("Access denied"));
        EXPECT_EQ(defaultRole(login), roleA);
        EXPECT_FALSE(LacksDefaultRole(*a, login));

        // Now the login has its user: another addition of it is refused and changes nothing.
        const QStringList complete = MariaDbAccountState(login);
        const TUserResult again = addUser(*a, login, "third");
        EXPECT_EQ(again.Status, TCommandResult::Refused);
        EXPECT_EQ(again.texts(), QStringList{Marker("LoginHasUser", login, QString::number(user->Userid))});
        EXPECT_EQ(MariaDbAccountState(login), complete);
        EXPECT_EQ(userRows(dbA, login), 1);
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
}

// A row that fails once the login is made: with the server reachable the login is removed again; with the connection
// lost it cannot be, the administrator reads so, and adding the user again completes it.
TEST_P(SharedServerTest, ALoginLeftByAFailedRowIsRemovedOrCompletedByARerun) {
    const struct {
        const char* label;
        bool lost;
    } cases[] = {{"TheServerRefusesTheRow", false}, {"TheConnectionIsLost", true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const QString login = name(QString("row%1_").arg(each.lost));
        auto cut = std::make_shared<TCut>();
        (each.lost ? cut->cutAt : cut->failOn) = "insert into czy";
        const QString failure = each.lost ? "the connection was cut" : "the engine refused: insert into czy";
        TUserResult failed;
        {
            TCutScope scope(cut);
            TConnInfoPtr c = open(dbA);
            failed = addUser(*c, login, "pw");
            c->Close();
        }
        EXPECT_EQ(failed.Status, TCommandResult::Failed);
        ASSERT_EQ(failed.Messages.size(), 2);
        EXPECT_TRUE(failed.texts()[0].startsWith(Marker("AddUserFail") + "\r\n" + failure))
            << qPrintable(failed.texts()[0]);
        EXPECT_EQ(userRows(dbA, login), 0);
        if (!each.lost) {
            EXPECT_EQ(failed.texts()[1], Marker("LoginRemovedAgain", login));
            EXPECT_EQ(accounts(login), 0);
            continue;
        }
        EXPECT_EQ(failed.texts()[1], Marker("LoginLeftBehind", login) + "\r\nthe connection was cut");
        EXPECT_EQ(failed.Messages[1].Kind, TMessageKind::Error);
        EXPECT_EQ(AccountOwner(*a, login), TAccountOwner::Owned);

        const TUserResult rerun = addUser(*a, login, "again");
        EXPECT_EQ(rerun.Status, TCommandResult::Done);
        EXPECT_EQ(rerun.texts(), QStringList{Marker("LoginTakenOver", login)});
        EXPECT_EQ(userRows(dbA, login), 1);
        EXPECT_TRUE(reachesRows(login, EncryptPassword("again"), dbA));
    }
}

// What another session does to a login while an addition has made it and not yet written its user's row: it may
// neither take the login over for a user of its own nor drop it as a login without a user. The addition ends with
// its user, whose login logs in with the addition's password.
TEST_P(SharedServerTest, ALoginBeingAddedIsLeftToItsAddition) {
    other = open(dbA);
    const struct {
        const char* label;
        std::function<void(const QString& login)> meanwhile;
    } cases[] = {
        {"AddedAgain",
         [&](const QString& login) {
             const TUserResult again = addUser(*other, login, "theirs");
             EXPECT_EQ(again.Status, TCommandResult::Refused);
             EXPECT_EQ(again.texts(), QStringList{Marker("LoginBusy", login)});
         }},
        {"RepairedWithTheLoginsWithoutUserDropped",
         [&](const QString& login) {
             const TCommandResultWith<QList<TLoginFinding>> repaired = RepairLogins(*other, Answering(true));
             EXPECT_TRUE(repaired.done());
             ASSERT_EQ(repaired.Value.size(), 1);
             EXPECT_EQ(repaired.Value[0].Kind, TLoginFindingKind::OrphanAccount);
             EXPECT_EQ(repaired.Value[0].Login, login);
             EXPECT_EQ(repaired.Value[0].Action, TLoginAction::Kept);
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        const QString login = name(QString("busy%1_").arg(&each - cases));
        auto cut = std::make_shared<TCut>();
        cut->pauseOn = "insert into czy";
        cut->meanwhile = [&] { each.meanwhile(login); };
        TUserResult added;
        {
            TCutScope scope(cut);
            TConnInfoPtr c = open(dbA);
            added = addUser(*c, login, "pw");
            c->Close();
        }
        EXPECT_FALSE(cut->meanwhile); // it ran
        EXPECT_EQ(added.Status, TCommandResult::Done) << qPrintable(added.texts().join(" | "));
        EXPECT_EQ(userRows(dbA, login), 1);
        EXPECT_TRUE(reachesRows(login, EncryptPassword("pw"), dbA));
        EXPECT_TRUE(CheckLogins(*a).Value.isEmpty());
    }
}

// Two databases as earlier builds left them: one role, RoleName() itself, with rights on both, every user's default
// role, so that each database's users reached the other. Creating the role moves one database at a time to its own;
// the shared role stays while the other database still uses it and goes with the last.
TEST_P(SharedServerTest, CreatingTheRoleMovesEachDatabaseOffTheSharedRole) {
    const QString shared = RoleName();
    QStringList earlier = {"DROP ROLE `" + DatabaseRoleName(*a) + '`', "DROP ROLE `" + DatabaseRoleName(*b) + '`',
                           "CREATE ROLE `" + shared + '`'};
    for (const QString& db : {dbA, dbB})
        for (const QString& table : RoleTableNames())
            earlier.append("GRANT ALL ON `" + db + "`.`" + table.toLower() + "` TO `" + shared + '`');
    const QString ofA = name("ua");
    const QString ofB = name("ub");
    const QString both = name("both");
    for (const QString& login : {ofA, ofB, both})
        earlier +=
            {"CREATE USER " + account(login) + " IDENTIFIED BY 'pw'", "GRANT `" + shared + "` TO " + account(login),
             "SET DEFAULT ROLE `" + shared + "` FOR " + account(login)};
    MariaDbAdmin(earlier);
    const std::pair<TConnInfoPtr, QString> users[] = {{a, ofA}, {a, both}, {b, ofB}, {b, both}};
    for (const auto& [c, login] : users)
        ASSERT_TRUE(addUser(*c, login, "", false).done());
    ASSERT_TRUE(reachesRows(ofB, "pw", dbA)); // what the move is for
    EXPECT_EQ(SharedRoleNotice(*a), Marker("SharedRoleInUse", shared));
    EXPECT_EQ(SharedRoleNotice(*b), Marker("SharedRoleInUse", shared));

    MsgRecorder boxes;
    const TCommandResult first = CreateRoleCommand(*a, RoleTableNames());
    EXPECT_EQ(first.Status, TCommandResult::Done);
    EXPECT_EQ(first.texts(),
              (QStringList{Marker("SharedRoleMoved", shared, DatabaseRoleName(*a)), RoleMarker(*a, "CreatePWRole")}));
    EXPECT_TRUE(reachesRows(ofA, "pw", dbA));
    EXPECT_TRUE(reachesRows(both, "pw", dbA));
    EXPECT_TRUE(reachesRows(both, "pw", dbB));
    EXPECT_TRUE(reachesRows(ofB, "pw", dbB));
    EXPECT_TRUE(reach(ofB, "pw", dbA).contains("denied"));
    EXPECT_EQ(DatabaseRoleMembers(*a), (QStringList{both, ofA}));
    EXPECT_EQ(roles(shared), 1);
    EXPECT_EQ(SharedRoleNotice(*a), std::nullopt);
    EXPECT_EQ(SharedRoleNotice(*b), Marker("SharedRoleInUse", shared));

    const TCommandResult last = CreateRoleCommand(*b, RoleTableNames());
    EXPECT_EQ(last.Status, TCommandResult::Done);
    EXPECT_EQ(last.texts(),
              (QStringList{Marker("SharedRoleMoved", shared, DatabaseRoleName(*b)), RoleMarker(*b, "CreatePWRole")}));
    EXPECT_EQ(roles(shared), 0);
    EXPECT_EQ(SharedRoleNotice(*b), std::nullopt);
    EXPECT_TRUE(reachesRows(ofA, "pw", dbA));
    EXPECT_TRUE(reach(ofA, "pw", dbB).contains("denied"));
    EXPECT_TRUE(reachesRows(ofB, "pw", dbB));
    EXPECT_TRUE(reach(ofB, "pw", dbA).contains("denied"));
    EXPECT_TRUE(reachesRows(both, "pw", dbA));
    EXPECT_TRUE(reachesRows(both, "pw", dbB));
    EXPECT_EQ(defaultRole(ofA), DatabaseRoleName(*a));
    EXPECT_EQ(defaultRole(ofB), DatabaseRoleName(*b));
    EXPECT_EQ(defaultRole(both), RoleName() + '#' + both);
    // The DBA who made the shared role held it too, as an administrator: its own account is as it was.
    EXPECT_EQ(adminDefaultRole(), adminDefaultRoleBefore());
    EXPECT_EQ(roles(RoleName() + '#' + MariaDbServer()->User), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SharedServerTest, ::testing::Values(TEngine::MariaDB), EngineName);

} // namespace
