// Logins and the role on the real engines: MariaDB accounts and roles on the test server, and SQLite files, which
// have neither.
#include "SecurityTestEnv.h"

#include "common/DbTestEnv.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/Cipher.h"

#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Every account and the role of a test carry a suffix of their own: ctest runs tests in parallel processes against
// one server, and MariaDB accounts and roles are server-wide.
class SecurityMariaDbTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSecurityMarkers();
        FSuffix = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF + 0x1000000, 16).right(6);
        FPreviousRole = SetRoleName(QStringLiteral("qpwrole_") + FSuffix);
        FLog = std::make_unique<TStatementLog>();
        c = openDatabase();
        ASSERT_TRUE(c->Connected());
        for (const TTableDef& table : ProductTables())
            ExecSQLText(*c, CreateTableStatement(table, *c), false);
        ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(1,'ann','Ann',1)", false);
        ExecSQLText(*c, "create table other (a int)", false);
        log().clear();
    }

    void TearDown() override {
        if (c && c->Connected()) {
            RollbackTrans(*c);
            // The test's accounts (whatever their names) and its roles: the database's and the accounts' own.
            TMyQuery q(*c->Conn);
            OpenSQLText(q, "select User from mysql.user where Host='%' and is_role='N' and User like ?", false,
                        {u'%' + FSuffix + u'%'});
            for (; !q.eof(); q.next())
                ExecSQLText(*c, "DROP USER " + account(q.asString("User")), false);
            DropProductRoles(RoleName());
        }
        c.reset();
        FLog.reset();
        if (!FPreviousRole.isEmpty())
            SetRoleName(FPreviousRole);
        SetLanguageStrs({});
        DbTestEnv::TearDown();
    }

    // A name of this test.
    QString name(const QString& base) const { return base + FSuffix; }
    // An account as a MariaDB statement names it (the connection runs with NO_BACKSLASH_ESCAPES).
    static QString account(const QString& login) {
        return u'\'' + QString(login).replace(u'\'', QLatin1String("''")) + QStringLiteral("'@'%'");
    }
    QStringList& log() { return FLog->statements(); }
    // The statements of the log that change something: the reads left out.
    QStringList changes() {
        QStringList out;
        for (const QString& statement : log())
            if (!statement.startsWith("select ", Qt::CaseInsensitive))
                out.append(statement);
        return out;
    }
    // The database's role as statements name it.
    QString quotedRole() const { return '`' + DatabaseRoleName(*c) + '`'; }

    // Logs in as the login (to the test's database, or another) and runs the query through that session; empty when
    // it worked, else the error. rows receives the count the query gives as "n".
    QString runAs(const QString& login, const QString& password, const QString& sql = "select count(*) as n from czy",
                  int* rows = nullptr, const QString& database = QString()) {
        TDBInfo d = dbInfo();
        if (!database.isEmpty())
            d.DBName = database;
        return RunAs(d, login, password, sql, rows);
    }

    // The form in which the server keeps a password (its own PASSWORD function; the connection runs in utf8mb4).
    QString serverHash(const QString& password) {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, "select PASSWORD(?) as h", false, {password});
        return q.asString("h");
    }
    // The number of rows a query on the test's connection gives.
    int count(const QString& sql, const QVariantList& params = {}) {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, sql, false, params);
        return int(q.recordCount());
    }
    // The role the account has when it logs in; empty for none.
    QString defaultRole(const QString& login) {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, "select default_role from mysql.user where binary User=? and Host='%'", false, {login});
        return q.asString("default_role");
    }
    int accounts(const QString& login) {
        return count("select User from mysql.user where Host='%' and is_role='N' and binary User=?", {login});
    }
    // The tables of the test's database on which someone holds rights, as "grantee table".
    QStringList tableGrants() {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, "select User, Table_name from mysql.tables_priv where Db=? order by Table_name, User", false,
                    {c->DBInfo.DBName});
        QStringList out;
        for (; !q.eof(); q.next())
            out.append(q.asString("User") + u' ' + q.asString("Table_name"));
        return out;
    }
    QStringList roleGrants() const {
        QStringList tables;
        for (const QString& t : RoleTableNames())
            tables.append(t.toLower());
        std::sort(tables.begin(), tables.end());
        QStringList out;
        for (const QString& t : tables)
            out.append(DatabaseRoleName(*c) + u' ' + t);
        return out;
    }

    TConnInfoPtr c;

private:
    QString FSuffix;
    QString FPreviousRole;
    std::unique_ptr<TStatementLog> FLog;
};

TEST_P(SecurityMariaDbTest, ANewUserLogsInWithTheTransformedPasswordAndReachesOnlyTheProductTables) {
    EXPECT_EQ(CreateRole(*c, RoleTableNames()), std::nullopt); // made afresh: nothing to report
    EXPECT_EQ(tableGrants(), roleGrants());                    // the role alone, on the fourteen tables
    const QString login = name("ann");
    const QString typed = "Se'cr\\et;";
    const QString hash = serverHash(EncryptPassword(typed));
    log().clear();
    EXPECT_EQ(AccountOwner(*c, login), TAccountOwner::Missing);
    EXPECT_EQ(MakeUserLogin(*c, login, typed, TAccountOwner::Missing), TLoginMade::Created);
    // The account is made with the database's role in one statement, so that it never exists without it; then the
    // role becomes what it has when it logs in.
    const QString useDb = "USE `" + c->DBInfo.DBName + '`';
    EXPECT_EQ(changes(),
              (QStringList{"GRANT " + quotedRole() + " TO " + account(login) + " IDENTIFIED BY PASSWORD '" + hash + "'",
                           useDb, useDb, "SET DEFAULT ROLE " + quotedRole() + " FOR " + account(login), useDb}));
    EXPECT_TRUE(LoginExists(*c, login));
    EXPECT_TRUE(DBUserExists(*c, login));
    EXPECT_EQ(AccountOwner(*c, login), TAccountOwner::Owned);
    EXPECT_FALSE(LacksDefaultRole(*c, login));
    EXPECT_EQ(DatabaseRoleMembers(*c), QStringList{login});
    EXPECT_FALSE(AccountHoldsOtherRights(*c, login));

    int rows = -1;
    EXPECT_EQ(runAs(login, EncryptPassword(typed), "select count(*) as n from czy", &rows), "");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(runAs(login, EncryptPassword(typed), "insert into dw(unitid,unit) values(5,'Sales')"), "");
    EXPECT_TRUE(runAs(login, EncryptPassword(typed), "select count(*) as n from other").contains("denied"));
    EXPECT_TRUE(runAs(login, typed).contains("Access denied")); // the typed password is not the login's
    EXPECT_EQ(tableGrants(), roleGrants());                     // nobody but the role holds rights on the tables

    MsgRecorder boxes;
    QStringList asked;
    const TCommandResult declined = DropUserLogin(*c, login, Answering(false, &asked));
    EXPECT_EQ(declined.Status, TCommandResult::Cancelled);
    EXPECT_TRUE(declined.Messages.isEmpty());
    EXPECT_TRUE(LoginExists(*c, login)); // the answer no leaves the login as it was
    EXPECT_EQ(runAs(login, EncryptPassword(typed), "select count(*) as n from czy", &rows), "");
    asked.clear();
    const TCommandResult dropped = DropUserLogin(*c, login, Answering(true, &asked));
    EXPECT_EQ(dropped.Status, TCommandResult::Done);
    EXPECT_EQ(asked, QStringList{Marker("DropLogin", login)});
    EXPECT_EQ(dropped.texts(), QStringList{Marker("LoginDropped", login)});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_FALSE(LoginExists(*c, login));
    EXPECT_FALSE(DBUserExists(*c, login));
    EXPECT_TRUE(runAs(login, EncryptPassword(typed)).contains("Access denied"));
}

TEST_P(SecurityMariaDbTest, ARecreatedLoginHasTheTransformedDefaultPassword) {
    CreateRole(*c, RoleTableNames());
    const QString defPwd = QStringLiteral("De'f\\1");
    const QString login = name("bob");
    MsgRecorder boxes;
    const TCommandResult made = RecreateUserLogin(*c, login, defPwd);
    EXPECT_EQ(made.Status, TCommandResult::Done);
    EXPECT_EQ(made.texts(), QStringList{Marker("LoginCreatedWithDefPwd", login)});
    EXPECT_EQ(runAs(login, EncryptPassword(defPwd)), "");
    // The database's own login, with another password and without its default role: recreating gives it the default
    // password and the role it logs in with again.
    ASSERT_TRUE(SetUserPassword(*c, login, "other").done());
    ExecSQLText(*c, "SET DEFAULT ROLE NONE FOR " + account(login), false);
    ASSERT_TRUE(LacksDefaultRole(*c, login));
    const TCommandResult again = RecreateUserLogin(*c, login, defPwd);
    EXPECT_EQ(again.Status, TCommandResult::Done);
    EXPECT_EQ(again.texts(), QStringList{Marker("LoginCreatedWithDefPwd", login)});
    EXPECT_FALSE(LacksDefaultRole(*c, login));
    EXPECT_EQ(runAs(login, EncryptPassword(defPwd)), "");
    EXPECT_TRUE(runAs(login, EncryptPassword("other")).contains("Access denied"));
    EXPECT_EQ(accounts(login), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(SecurityMariaDbTest, PasswordsChangeForUsersAndForTheOwnLogin) {
    CreateRole(*c, RoleTableNames());
    const QString login = name("eve");
    MakeUserLogin(*c, login, "one", TAccountOwner::Missing);
    MsgRecorder boxes;
    const TCommandResult set = SetUserPassword(*c, login, "tw'o\\");
    EXPECT_EQ(set.Status, TCommandResult::Done);
    EXPECT_EQ(set.texts(), QStringList{Marker("PasswordChanged")});
    EXPECT_TRUE(runAs(login, EncryptPassword("one")).contains("Access denied"));
    EXPECT_EQ(runAs(login, EncryptPassword("tw'o\\")), "");

    // The user's own session changes its password: given as typed.
    TDBInfo d = dbInfo();
    d.UserName = login;
    d.UserPassword = EncryptPassword("tw'o\\");
    TConnInfoPtr own = AddConnInfo(d, true);
    QString error;
    ASSERT_TRUE(OpenDB(own, d, {.SkipLookups = true}, error)) << qPrintable(error);
    const TCommandResult changed = ChangeOwnPassword(*own, d.UserPassword, "thr'ee\\;--");
    EXPECT_EQ(changed.Status, TCommandResult::Done);
    EXPECT_EQ(own->DBInfo.UserPassword, "thr'ee\\;--");
    EXPECT_EQ(changed.texts(), QStringList{Marker("PasswordChanged")});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    own->Close();
    EXPECT_EQ(runAs(login, "thr'ee\\;--"), "");
    EXPECT_TRUE(runAs(login, EncryptPassword("tw'o\\")).contains("Access denied"));
}

TEST_P(SecurityMariaDbTest, ReservedLoginsAreLeftAlone) {
    CreateRole(*c, RoleTableNames());
    const QString snapshot = "select User, Host, authentication_string from mysql.user "
                             "where lower(User) in ('root','mariadb.sys','mysql') order by User, Host";
    auto accountsNow = [&] {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, snapshot, false);
        QStringList out;
        for (; !q.eof(); q.next())
            out.append(q.asString("User") + '@' + q.asString("Host") + ' ' + q.asString("authentication_string"));
        return out;
    };
    const QStringList before = accountsNow();
    for (const QString& login :
         {QStringLiteral("root"), QStringLiteral("Root"), QStringLiteral("mariadb.sys"), QStringLiteral("MYSQL")}) {
        EXPECT_TRUE(IsReservedLogin(login, dbtMySQL));
        log().clear();
        MsgRecorder boxes;
        EXPECT_EQ(AccountOwner(*c, login), TAccountOwner::Reserved);
        const TCommandResult recreated = RecreateUserLogin(*c, login, "x");
        QStringList asked;
        const TCommandResult dropped = DropUserLogin(*c, login, Answering(true, &asked));
        const TCommandResult set = SetUserPassword(*c, login, "x");
        const TCommandResult deleted = DeleteUserServerSide(*c, login);
        EXPECT_TRUE(deleted.done());
        EXPECT_TRUE(deleted.Messages.isEmpty());
        for (const auto& change : QList<std::function<void()>>{
                 [&] { AddLogin(*c, login, "x"); }, [&] { DropServerLogin(*c, login); },
                 [&] { GrantDBAccess(*c, login, c->DBInfo.DBName); }, [&] { RevokeDBAccess(*c, login); }}) {
            try {
                change();
                ADD_FAILURE() << "a reserved login was changed: " << qPrintable(login);
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.message(), Marker("ReservedLoginsLeftAlone", login));
            }
        }
        // Not even a question to the server: a reserved login is known by its name.
        EXPECT_EQ(log(), QStringList()) << qPrintable(login);
        for (const TCommandResult& left : {recreated, dropped, set}) {
            EXPECT_EQ(left.Status, TCommandResult::Refused);
            EXPECT_EQ(left.texts(), QStringList{Marker("ReservedLoginsLeftAlone", login)});
        }
        EXPECT_EQ(asked, QStringList{Marker("DropLogin", login)}); // the question comes first
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
    EXPECT_EQ(accountsNow(), before);
    EXPECT_FALSE(IsReservedLogin("root", dbtSQLServer));
    EXPECT_FALSE(IsReservedLogin("rooted", dbtMySQL));
}

TEST_P(SecurityMariaDbTest, HostileNamesOnlyEverNameTheirOwnAccount) {
    CreateRole(*c, RoleTableNames());
    const QString victim = name("victim");
    MakeUserLogin(*c, victim, "v", TAccountOwner::Missing);
    const QStringList hostile = {
        name("o'h"),
        name("a\\'b"),
        name("x';"),
        name("b`q\"%_"),
        QString(14, QChar(u'名')) + name(""), // twenty characters, as many as a user's login may have
        "v'@'%', '" + victim,                 // would drop the victim as well if it reached the statement as text
        "a'@'%' IDENTIFIED BY 'x'; DROP USER '" + victim,
    };
    for (const QString& login : hostile) {
        MsgRecorder boxes;
        EXPECT_EQ(AccountOwner(*c, login), TAccountOwner::Missing) << qPrintable(login);
        EXPECT_EQ(MakeUserLogin(*c, login, "p'w", TAccountOwner::Missing), TLoginMade::Created) << qPrintable(login);
        EXPECT_EQ(accounts(login), 1) << qPrintable(login);
        EXPECT_EQ(AccountOwner(*c, login), TAccountOwner::Owned) << qPrintable(login);
        EXPECT_TRUE(LoginExists(*c, login)) << qPrintable(login);
        EXPECT_TRUE(DBUserExists(*c, login)) << qPrintable(login);
        EXPECT_EQ(runAs(login, EncryptPassword("p'w")), "") << qPrintable(login);
        EXPECT_TRUE(SetUserPassword(*c, login, "new").done());
        EXPECT_EQ(runAs(login, EncryptPassword("new")), "") << qPrintable(login);
        EXPECT_TRUE(DropUserLogin(*c, login, Answering(true)).done());
        EXPECT_EQ(accounts(login), 0) << qPrintable(login);
    }
    // Nothing else was made or lost: the victim alone is left, and still logs in with its rights.
    EXPECT_EQ(count("select User from mysql.user where Host='%' and User like ?", {"%" + name("") + "%"}), 1);
    EXPECT_EQ(accounts(victim), 1);
    EXPECT_EQ(runAs(victim, EncryptPassword("v")), "");
    EXPECT_EQ(tableGrants(), roleGrants());
}

TEST_P(SecurityMariaDbTest, NamesThatMariaDbWouldChangeAreRefusedBeforeAnyStatement) {
    CreateRole(*c, RoleTableNames());
    const QString plain = name("ann");
    const QStringList refused = {
        "",
        "   ",
        plain + " ",                               // MariaDB drops trailing blanks: this would be "ann..."
        plain + QString::fromUtf16(u"\U0001F600"), // beyond the three-byte set: this would be "ann...?"
        plain + QChar(0) + "x",
    };
    for (const QString& login : refused) {
        log().clear();
        EXPECT_THROW(MakeUserLogin(*c, login, "x", TAccountOwner::Missing), EDatabaseError);
        EXPECT_THROW(DropServerLogin(*c, login), EDatabaseError);
        EXPECT_THROW(ChangeLoginPassword(*c, login, "", true, "x"), EDatabaseError);
        // Nor is the server asked about it: an answer would be about another account.
        EXPECT_THROW(LoginExists(*c, login), EDatabaseError);
        EXPECT_THROW(DBUserExists(*c, login), EDatabaseError);
        EXPECT_THROW(AccountOwner(*c, login), EDatabaseError);
        EXPECT_TRUE(log().isEmpty()) << qPrintable(log().join('\n'));
    }
    EXPECT_EQ(count("select User from mysql.user where is_role='N' and User like ?", {"%" + name("") + "%"}), 0);
    EXPECT_EQ(count("select User from mysql.user where User=''"), 0);
}

// Deleting a user takes its login along when it is the database's; an account that no longer holds the role is not
// the database's, and stays with the reason.
TEST_P(SecurityMariaDbTest, DeletingAUserTakesItsOwnLoginAlongAndLeavesOthers) {
    CreateRole(*c, RoleTableNames());
    const QString owned = name("fay");
    const QString withoutRole = name("gus");
    MakeUserLogin(*c, owned, "f", TAccountOwner::Missing);
    MakeUserLogin(*c, withoutRole, "g", TAccountOwner::Missing);
    RevokeDBAccess(*c, withoutRole);
    EXPECT_FALSE(DBUserExists(*c, withoutRole));
    EXPECT_TRUE(LoginExists(*c, withoutRole));
    EXPECT_EQ(AccountOwner(*c, withoutRole), TAccountOwner::Foreign);

    MsgRecorder boxes;
    const TCommandResult deleted = DeleteUserServerSide(*c, owned);
    EXPECT_EQ(deleted.Status, TCommandResult::Done);
    EXPECT_TRUE(deleted.Messages.isEmpty()) << qPrintable(deleted.texts().join(" | "));
    EXPECT_FALSE(LoginExists(*c, owned));
    EXPECT_TRUE(runAs(owned, EncryptPassword("f")).contains("Access denied"));

    const TCommandResult left = DeleteUserServerSide(*c, withoutRole);
    EXPECT_EQ(left.Status, TCommandResult::Done);
    EXPECT_EQ(left.texts(), QStringList{Marker("LoginNotOwned", withoutRole, DatabaseRoleName(*c))});
    EXPECT_TRUE(LoginExists(*c, withoutRole));
    EXPECT_EQ(runAs(withoutRole, EncryptPassword("g"), "select 1 as n", nullptr, "information_schema"), "");

    // A user whose login is gone already: one look-up, nothing else, no message.
    log().clear();
    const TCommandResult gone = DeleteUserServerSide(*c, owned);
    EXPECT_TRUE(gone.done());
    EXPECT_TRUE(gone.Messages.isEmpty());
    EXPECT_EQ(log().size(), 1) << qPrintable(log().join('\n'));
    EXPECT_TRUE(changes().isEmpty());
    // Nor is there a password to set or a login to drop.
    for (const TCommandResult& refused : {SetUserPassword(*c, owned, "x"), DropUserLogin(*c, owned, Answering(true))}) {
        EXPECT_EQ(refused.Status, TCommandResult::Refused);
        EXPECT_EQ(refused.texts(), QStringList{Marker("LoginNotOnServer", owned)});
    }
    EXPECT_TRUE(changes().isEmpty());
    EXPECT_EQ(accounts(owned), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A login of the database that holds a right beyond it, which the server's administrator granted, loses the
// database's role and stays with that right, whether its login is dropped or its user deleted.
TEST_P(SecurityMariaDbTest, ALoginWithOtherRightsLosesOnlyTheRole) {
    CreateRole(*c, RoleTableNames());
    const QString dropped = name("pat");
    const QString deleted = name("quinn");
    for (const QString& login : {dropped, deleted}) {
        MakeUserLogin(*c, login, "p", TAccountOwner::Missing);
        ExecSQLText(*c, "GRANT SELECT ON `" + c->DBInfo.DBName + "`.other TO " + account(login), false);
        EXPECT_TRUE(AccountHoldsOtherRights(*c, login));
    }
    MsgRecorder boxes;
    const std::pair<QString, TCommandResult> results[] = {{dropped, DropUserLogin(*c, dropped, Answering(true))},
                                                          {deleted, DeleteUserServerSide(*c, deleted)}};
    for (const auto& [login, result] : results) {
        SCOPED_TRACE(qPrintable(login));
        EXPECT_EQ(result.Status, TCommandResult::Done);
        EXPECT_EQ(result.texts(), QStringList{Marker("LoginKeptOtherRights", login)});
        EXPECT_EQ(accounts(login), 1);
        EXPECT_FALSE(DBUserExists(*c, login));
        EXPECT_EQ(defaultRole(login), "");
        EXPECT_EQ(runAs(login, EncryptPassword("p"), "select count(*) as n from other"), "");
        EXPECT_TRUE(runAs(login, EncryptPassword("p")).contains("denied"));
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(SecurityMariaDbTest, TheRoleIsMadeOnceAndItsGrantsRenewed) {
    MsgRecorder boxes;
    const TCommandResult created = CreateRoleCommand(*c, RoleTableNames());
    EXPECT_EQ(created.Status, TCommandResult::Done);
    EXPECT_EQ(created.texts(), QStringList{RoleMarker(*c, "CreatePWRole")});
    EXPECT_EQ(count("select User from mysql.user where is_role='Y' and User=?", {DatabaseRoleName(*c)}), 1);
    EXPECT_EQ(changes().at(0), "CREATE ROLE " + quotedRole());
    EXPECT_EQ(changes().at(1), "GRANT ALL ON `" + c->DBInfo.DBName + "`.`documents` TO " + quotedRole());
    EXPECT_EQ(tableGrants(), roleGrants());

    // Running it again on a database whose role lost a right: the server's complaint, and the rights are back. The
    // single operation hands the complaint to its caller...
    auto grantsAfterLosingARight = [&] {
        ExecSQLText(*c, "REVOKE ALL ON `" + c->DBInfo.DBName + "`.czy FROM " + quotedRole(), false);
        return tableGrants().size();
    };
    ASSERT_EQ(grantsAfterLosingARight(), 13);
    const std::optional<QString> refusal = CreateRole(*c, RoleTableNames());
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->contains("CREATE ROLE")) << qPrintable(*refusal);
    EXPECT_EQ(tableGrants(), roleGrants());
    // ...and the command tells it before its notice.
    ASSERT_EQ(grantsAfterLosingARight(), 13);
    const TCommandResult again = CreateRoleCommand(*c, RoleTableNames());
    EXPECT_EQ(again.Status, TCommandResult::Done);
    EXPECT_EQ(again.texts(), (QStringList{*refusal, RoleMarker(*c, "CreatePWRole")}));
    EXPECT_EQ(tableGrants(), roleGrants());

    const QString login = name("hal");
    MakeUserLogin(*c, login, "h", TAccountOwner::Missing);
    const TCommandResult dropped = DropRoleCommand(*c);
    EXPECT_EQ(dropped.Status, TCommandResult::Done);
    EXPECT_EQ(dropped.texts(), QStringList{RoleMarker(*c, "DropPWRole")});
    EXPECT_EQ(count("select User from mysql.user where is_role='Y' and User=?", {DatabaseRoleName(*c)}), 0);
    EXPECT_TRUE(tableGrants().isEmpty());
    EXPECT_FALSE(DBUserExists(*c, login));
    EXPECT_TRUE(runAs(login, EncryptPassword("h"), "select count(*) as n from czy").contains("denied"));
    EXPECT_EQ(count("select User from mysql.user where binary User=? and default_role<>''", {login}), 0);

    const TCommandResult noRole = DropRoleCommand(*c); // no role left: the server's error, no notice
    EXPECT_EQ(noRole.Status, TCommandResult::Failed);
    EXPECT_EQ(noRole.texts(), QStringList{noRole.EngineMessage});
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// Each product database has a role of its own: dropping one database's role takes its users' access to it and nothing
// else. An account of both databases logs in with a role of its own that holds both; once one of them is gone, the
// other database's role is the one it logs in with.
TEST_P(SecurityMariaDbTest, DroppingOneDatabasesRoleLeavesTheOtherDatabaseItsAccess) {
    const QString other = c->DBInfo.DBName + "_other";
    MariaDbAdmin({"CREATE DATABASE " + other});
    struct DropOther {
        QString name;
        ~DropOther() { MariaDbAdmin({"DROP DATABASE IF EXISTS " + name}); }
    } dropOther{other};
    TDBInfo d = dbInfo();
    d.DBName = other;
    TConnInfoPtr o = AddConnInfo(d, true);
    QString error;
    ASSERT_TRUE(OpenDB(o, d, {.SkipLookups = true}, error)) << qPrintable(error);
    for (const TTableDef& table : ProductTables())
        ExecSQLText(*o, CreateTableStatement(table, *o), false);
    CreateRole(*c, RoleTableNames());
    CreateRole(*o, RoleTableNames());
    ASSERT_NE(DatabaseRoleName(*o), DatabaseRoleName(*c));

    const QString both = name("kim");
    const QString mine = name("lee");
    MakeUserLogin(*c, both, "k", TAccountOwner::Missing);
    GrantDBAccess(*o, both, other);
    MakeUserLogin(*c, mine, "l", TAccountOwner::Missing);
    const QString password = EncryptPassword("k");
    EXPECT_EQ(runAs(both, password), "");
    EXPECT_EQ(runAs(both, password, "select count(*) as n from czy", nullptr, other), "");
    EXPECT_EQ(defaultRole(both), RoleName() + '#' + both);
    EXPECT_TRUE(runAs(mine, EncryptPassword("l"), "select count(*) as n from czy", nullptr, other).contains("denied"));

    const TCommandResult dropped = DropRoleCommand(*c);
    EXPECT_EQ(dropped.Status, TCommandResult::Done);
    EXPECT_EQ(dropped.texts(), QStringList{RoleMarker(*c, "DropPWRole")});
    EXPECT_TRUE(tableGrants().isEmpty());
    EXPECT_EQ(count("select User from mysql.user where is_role='Y' and User=?", {DatabaseRoleName(*c)}), 0);
    EXPECT_EQ(runAs(both, password, "select count(*) as n from czy", nullptr, other), "");
    EXPECT_TRUE(runAs(both, password).contains("denied"));
    EXPECT_EQ(defaultRole(both), DatabaseRoleName(*o));
    EXPECT_EQ(count("select User from mysql.user where is_role='Y' and User=?", {RoleName() + '#' + both}), 0);
    EXPECT_TRUE(runAs(mine, EncryptPassword("l")).contains("denied"));
    EXPECT_EQ(defaultRole(mine), "");

    EXPECT_EQ(DropRoleCommand(*o).texts(), QStringList{RoleMarker(*o, "DropPWRole")});
    EXPECT_TRUE(runAs(both, password, "select count(*) as n from czy", nullptr, other).contains("denied"));
    EXPECT_EQ(defaultRole(both), "");
    o->Close();
}

TEST_P(SecurityMariaDbTest, NoLoginIsMadeInsideAnOpenTransaction) {
    CreateRole(*c, RoleTableNames());
    const QString login = name("ivy");
    log().clear();
    StartTrans(*c);
    EXPECT_THROW(MakeUserLogin(*c, login, "i", TAccountOwner::Missing), EDatabaseError);
    EXPECT_THROW(CreateRole(*c, RoleTableNames()), EDatabaseError);
    EXPECT_TRUE(c->Conn->inTransaction()); // nothing committed the caller's transaction
    RollbackTrans(*c);
    EXPECT_EQ(log(), (QStringList{"<begin>", "<rollback>"}));
    EXPECT_EQ(accounts(login), 0);
}

// Until it stops, the server writes every statement it receives, as received, to its general log (a table); then
// the log's settings are put back.
class TGeneralLog {
public:
    explicit TGeneralLog(TConnInfo& c) : FConn(c) {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, "select @@GLOBAL.general_log as g, @@GLOBAL.log_output as o", false);
        FWasOn = q.asInteger("g");
        FOutput = q.asString("o");
        MariaDbAdmin({"SET GLOBAL log_output = 'TABLE'", "SET GLOBAL general_log = 1"});
    }
    ~TGeneralLog() { stop(); }
    void stop() {
        if (std::exchange(FStopped, true))
            return;
        MariaDbAdmin(
            {QString("SET GLOBAL general_log = %1").arg(FWasOn), QString("SET GLOBAL log_output = '%1'").arg(FOutput)});
    }
    // The statements of the log that contain the text.
    QStringList containing(const QString& text) {
        TMyQuery q(*FConn.Conn);
        OpenSQLText(q, "select argument from mysql.general_log", false);
        QStringList found;
        for (; !q.eof(); q.next())
            if (const QString statement = QString::fromUtf8(q.asBlob("argument")); statement.contains(text))
                found.append(statement);
        return found;
    }

private:
    TConnInfo& FConn;
    int FWasOn = 0;
    QString FOutput;
    bool FStopped = false;
};

// Passwords of every script reach the server only as their hash, so that the server's log never holds them, and the
// account logs in with the password all the same: created, set by the administrator, changed by its own session.
TEST_P(SecurityMariaDbTest, TheServersLogNeverHoldsAPasswordAndEachPasswordLogsIn) {
    CreateRole(*c, RoleTableNames());
    // The log keeps a statement as its text (quotes doubled) and writes characters beyond three bytes as escapes, so
    // each password ends in a token of its own, letters and digits that the log keeps as they are and that belong to
    // this run alone: wherever the log holds a password, it holds its token.
    const QStringList scripts = {"Se'cr\\et;", QString::fromUtf8("密码Ünï"), QString::fromUtf8("pw😀"), ""};
    QStringList tokens;
    auto password = [&](const QString& script, char step) {
        tokens.append(QString("secret%1%2").arg(step).arg(tokens.size()) + name(""));
        return script + tokens.last();
    };
    QStringList logins;
    QStringList passwords; // three of each login: as created, as set, as changed by the login itself
    TGeneralLog serverLog(*c);
    for (const QString& script : scripts) {
        SCOPED_TRACE(qPrintable(script));
        const QString login = name(QString("pw%1_").arg(logins.size()));
        logins.append(login);
        const QString first = script.isEmpty() ? QString() : password(script, 'a'); // the last starts without one
        AddLogin(*c, login, first);
        GrantDBAccess(*c, login, c->DBInfo.DBName);
        EXPECT_EQ(runAs(login, first), "");
        const QString second = password(script, 'b');
        ChangeLoginPassword(*c, login, "", false, second);
        EXPECT_EQ(runAs(login, second), "");
        EXPECT_TRUE(runAs(login, first).contains("Access denied"));
        const QString third = password(script, 'c');
        TDBInfo d = dbInfo();
        d.UserName = login;
        d.UserPassword = second;
        TConnInfoPtr own = AddConnInfo(d, true);
        QString error;
        ASSERT_TRUE(OpenDB(own, d, {.SkipLookups = true}, error)) << qPrintable(error);
        ChangeOwnLoginPassword(*own, second, third);
        own->Close();
        RemoveConnInfo(own);
        EXPECT_EQ(runAs(login, third), "");
        EXPECT_TRUE(runAs(login, second).contains("Access denied"));
        passwords << first << second << third;
    }
    // The log was written: it holds each account statement, with the form the server itself gives the password
    // (asked once the log is off, as the question holds the password).
    serverLog.stop();
    for (qsizetype i = 0; i < logins.size(); ++i) {
        const QString who = account(logins[i]);
        const QStringList hashes = {serverHash(passwords[3 * i]), serverHash(passwords[3 * i + 1]),
                                    serverHash(passwords[3 * i + 2])};
        EXPECT_EQ(serverLog
                      .containing("GRANT `" + DatabaseRoleName(*c) + "` TO " + who + " IDENTIFIED BY PASSWORD '" +
                                  hashes[0] + "'")
                      .size(),
                  1);
        EXPECT_EQ(serverLog.containing("ALTER USER " + who + " IDENTIFIED BY PASSWORD '" + hashes[1] + "'").size(), 1);
        EXPECT_EQ(serverLog.containing("SET PASSWORD = '" + hashes[2] + "'").size(), 1);
    }
    for (const QString& token : tokens)
        EXPECT_EQ(serverLog.containing(token), QStringList()) << qPrintable(token);
}

// An account of a plugin that keeps a hash of its own (ed25519) refuses the native hash: its own session gives the
// server the password itself, for the server to derive its form.
TEST_P(SecurityMariaDbTest, AnOwnAccountOfAnotherPluginChangesItsPasswordAsWell) {
    const auto ed25519Active = [&] {
        return count("select plugin_name from information_schema.plugins where plugin_name='ed25519' and "
                     "plugin_status='ACTIVE'") == 1;
    };
    bool installed = false;
    if (!ed25519Active()) {
        try {
            ExecSQLText(*c, "INSTALL SONAME 'auth_ed25519'", false);
            installed = true;
        } catch (const EDatabaseError& e) {
            GTEST_SKIP() << "the server has no ed25519 plugin: " << qPrintable(e.message());
        }
    }
    CreateRole(*c, RoleTableNames());
    const QString login = name("ed");
    ExecSQLText(*c, "CREATE USER " + account(login) + " IDENTIFIED VIA ed25519 USING PASSWORD('one')", false);
    GrantDBAccess(*c, login, c->DBInfo.DBName);
    TDBInfo d = dbInfo();
    d.UserName = login;
    d.UserPassword = "one";
    TConnInfoPtr own = AddConnInfo(d, true);
    QString error;
    ASSERT_TRUE(OpenDB(own, d, {.SkipLookups = true}, error)) << qPrintable(error);
    log().clear();
    ChangeOwnLoginPassword(*own, "one", "two");
    own->Close();
    RemoveConnInfo(own);
    EXPECT_EQ(log().last(), "SET PASSWORD = PASSWORD('two')");
    EXPECT_EQ(runAs(login, "two"), "");
    EXPECT_TRUE(runAs(login, "one").contains("Access denied"));
    ExecSQLText(*c, "DROP USER " + account(login), false);
    if (installed)
        ExecSQLText(*c, "UNINSTALL SONAME 'auth_ed25519'", false);
}

INSTANTIATE_TEST_SUITE_P(Engines, SecurityMariaDbTest, ::testing::Values(TEngine::MariaDB), EngineName);

// A file database has no logins and no roles: nothing runs, nothing changes, and the commands say so.
class SecurityFileTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        LoadSecurityMarkers();
    }
    void TearDown() override {
        SetLanguageStrs({});
        DbTestEnv::TearDown();
    }
};

TEST_P(SecurityFileTest, NothingRunsAndTheCommandsSaySo) {
    TStatementLog log;
    TConnInfoPtr c = openDatabase();
    ExecSQLText(*c, "create table czy (userid integer, loginname nvarchar(20))", false);
    c->DBInfo.UserPassword = "kept";
    const QByteArray fileBefore = ReadFile(dbInfo().DBName);
    log.statements().clear();

    EXPECT_FALSE(HasServerLogins(*c));
    EXPECT_FALSE(IsReservedLogin("sa", c->DBInfo.DBType));
    EXPECT_FALSE(IsReservedLogin("sa", dbtSQLite));
    MsgRecorder boxes;
    UseDatabase(*c, "main");
    AddLogin(*c, "ann", "x");
    GrantDBAccess(*c, "ann", "main");
    RevokeDBAccess(*c, "ann");
    DropServerLogin(*c, "ann");
    EXPECT_EQ(CreateRole(*c, RoleTableNames()), std::nullopt);
    DropRole(*c);
    ChangeLoginPassword(*c, "ann", "", true, "x");
    EXPECT_FALSE(DBUserExists(*c, "ann"));
    EXPECT_FALSE(LoginExists(*c, "ann"));
    // Every account is missing, nothing is lacking, and no role is in use.
    EXPECT_EQ(AccountOwner(*c, "ann"), TAccountOwner::Missing);
    EXPECT_EQ(MissingLoginRights(*c), QStringList());
    EXPECT_EQ(LoginRightsRefusal(*c), std::nullopt);
    EXPECT_EQ(DatabaseRoleName(*c), "");
    EXPECT_EQ(DatabaseRoleMembers(*c), QStringList());
    EXPECT_FALSE(AccountHoldsOtherRights(*c, "ann"));
    EXPECT_FALSE(LacksDefaultRole(*c, "ann"));
    EXPECT_FALSE(UsesSharedRole(*c));
    MoveFromSharedRole(*c);
    EXPECT_EQ(SharedRoleNotice(*c), std::nullopt);
    const TCommandResult deleted = DeleteUserServerSide(*c, "ann");
    EXPECT_TRUE(deleted.done());
    EXPECT_TRUE(deleted.Messages.isEmpty());

    // Refused before anything runs, and before anyone is asked.
    QStringList asked;
    const QList<std::function<TCommandResult()>> commands = {
        [&] { return RecreateUserLogin(*c, "ann", "x"); },
        [&] { return DropUserLogin(*c, "ann", Answering(true, &asked)); },
        [&] { return SetUserPassword(*c, "ann", "x"); },
        [&] { return ChangeOwnPassword(*c, "kept", "new"); },
        [&] { return CreateRoleCommand(*c, RoleTableNames()); },
        [&] { return DropRoleCommand(*c); },
    };
    for (const auto& command : commands) {
        const TCommandResult result = command();
        EXPECT_EQ(result.Status, TCommandResult::Refused);
        ASSERT_EQ(result.Messages.size(), 1);
        EXPECT_EQ(result.Messages[0].Kind, TMessageKind::Notice);
        EXPECT_EQ(result.Messages[0].Text, Marker("SQLiteHasNoLogins"));
    }
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(c->DBInfo.UserPassword, "kept");
    EXPECT_TRUE(log.statements().isEmpty()) << qPrintable(log.statements().join('\n'));
    c->Close();
    EXPECT_EQ(ReadFile(dbInfo().DBName), fileBefore);
}

INSTANTIATE_TEST_SUITE_P(Engines, SecurityFileTest, ::testing::Values(TEngine::SQLite), EngineName);

} // namespace
