// The groups and users commands, run in process as the program runs them (AdminTestEnv.h), on an SQLite file and on the
// MariaDB test server, with the server logins of the product's users where the engine has them.
#include "AdminTestEnv.h"

#include "support/Cipher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject Group(int id, const QString& name) { return {{"id", id}, {"name", name}}; }
QJsonObject User(int id, const QString& login, const QString& name, int groupId) {
    return {{"id", id}, {"login", login}, {"name", name}, {"groupId", groupId}};
}

class UsersCommandsTest : public AdminProductTest {
protected:
    // A command on the test's database; the administrator's password comes from the environment.
    RunResult run(const QStringList& words, const QByteArray& input = {}) {
        return admin(words + connection(), input, password());
    }
    QJsonArray groups() { return JsonList(run({"groups", "list", "--json"})); }
    QJsonArray users() { return JsonList(run({"users", "list", "--json"})); }

    QString login(const QString& base) { return ownLogin(base); }
    int count(const QString& from, const QVariantList& params = {}) {
        TConnInfoPtr c = openDatabase();
        int n = -1;
        {
            TMyQuery q(*c->Conn);
            OpenSQLText(q, "select count(*) as n from " + from, false, params);
            n = q.asInteger("n");
        }
        c->Close();
        RemoveConnInfo(c);
        return n;
    }
    int accounts(const QString& login) {
        return isMariaDB() ? count("mysql.user where Host='%' and binary User=?", {login}) : 0;
    }
    // Logs in as the user with the product's form of the typed password and counts the users: empty when it worked.
    QString logIn(const QString& login, const QString& typed, int* rows = nullptr) {
        return RunAs(dbInfo(), login, EncryptPassword(typed), "select count(*) as n from czy", rows);
    }
};

// The plain listing is the JSON listing as tab-separated lines, in the same order (by name).
TEST_P(UsersCommandsTest, TheListingsShowTheSameInBothForms) {
    ASSERT_EQ(run({"groups", "add", "Sales"}).code, 0);
    ASSERT_EQ(run({"groups", "add", "Archive"}).code, 0);
    const QString zoe = login("zoe"), abe = login("abe");
    ASSERT_EQ(run({"users", "add", zoe, "--name", "Zoe", "--group", "2", "--no-login"}).code, 0);
    ASSERT_EQ(run({"users", "add", abe, "--name", "Abe", "--group", "3", "--no-login"}).code, 0);

    const QJsonArray groupList = groups();
    ASSERT_EQ(groupList.size(), 3);
    EXPECT_EQ(groupList[0].toObject(), Group(3, "Archive"));
    EXPECT_EQ(groupList[2].toObject(), Group(2, "Sales"));
    QString lines;
    for (const QJsonValue& g : groupList)
        lines += QString("%1\t%2\n").arg(g["id"].toInt()).arg(g["name"].toString());
    EXPECT_EQ(run({"groups", "list"}).out, lines);

    EXPECT_EQ(users(), (QJsonArray{User(2, abe, "Abe", 3), User(1, zoe, "Zoe", 2)}));
    EXPECT_EQ(run({"users", "list"}).out, QString("2\t%1\tAbe\t3\n1\t%2\tZoe\t2\n").arg(abe, zoe));
}

struct HostileName {
    const char* label;
    QString typed;
    QString stored;
};

// Names are data: quotes, statements and Chinese come back as given, and a group name is cut to its 50 characters
// without doubling its quotes first.
TEST_P(UsersCommandsTest, HostileNamesComeBackAsGiven) {
    const QString sixty = QString(49, u'n') + "'" + QString(10, u'z');
    const HostileName names[] = {
        {"Quotes", "O'Brien's \"team\"", "O'Brien's \"team\""},
        {"Statement", "x'); drop table dw; --", "x'); drop table dw; --"},
        {"Chinese", QString::fromUtf8("财务部 '一'"), QString::fromUtf8("财务部 '一'")},
        {"SixtyCutToFifty", sixty, sixty.left(50)},
    };
    int userId = 0;
    for (const HostileName& n : names) {
        SCOPED_TRACE(n.label);
        RunResult r = run({"groups", "add", n.typed});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        const int id = r.out.section('\t', 0, 0).toInt();
        EXPECT_EQ(r.out, QString("%1\t%2\n").arg(id).arg(n.stored));
        EXPECT_TRUE(groups().contains(Group(id, n.stored)));
        ASSERT_EQ(run({"groups", "rename", QString::number(id), "Other"}).code, 0);
        r = run({"groups", "rename", QString::number(id), n.typed});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, QString("%1\t%2\n").arg(id).arg(n.stored));
        EXPECT_TRUE(groups().contains(Group(id, n.stored)));

        // A user's login and name of at most 20 characters, in that group (trimmed, as the dialog trims them).
        const QString userName = n.stored.left(20).trimmed();
        const QString loginName = n.stored.right(20).trimmed();
        r = run({"users", "add", loginName, "--name", userName, "--group", QString::number(id), "--no-login"});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        ++userId;
        EXPECT_TRUE(r.out.endsWith(QString("%1\t%2\t%3\t%4\n").arg(userId).arg(loginName, userName).arg(id)))
            << qPrintable(r.out);
        EXPECT_TRUE(users().contains(User(userId, loginName, userName, id)));
    }
    EXPECT_EQ(count("dw"), 5);
    EXPECT_EQ(count("czy"), 4);
}

// A tab or a line break in a name cannot add a field or a line to a plain listing; --json gives the name exactly.
TEST_P(UsersCommandsTest, ControlCharactersInNamesStayInTheirField) {
    const QString typed = "a\tb\nc\x01";
    RunResult r = run({"groups", "add", typed});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    const int id = r.out.section('\t', 0, 0).toInt();
    EXPECT_EQ(r.out, QString("%1\ta\\tb\\nc\\x01\n").arg(id));
    EXPECT_TRUE(groups().contains(Group(id, typed)));
}

// A group with users stays, whatever the command line says; an empty one goes without a question.
TEST_P(UsersCommandsTest, AGroupWithUsersIsRefusedAndAnEmptyOneDeletedWithoutAQuestion) {
    ASSERT_EQ(run({"groups", "add", "Sales"}).code, 0);
    const QString ann = login("ann");
    ASSERT_EQ(run({"users", "add", ann, "--name", "Ann", "--group", "2", "--no-login"}).code, 0);
    RunResult r = run({"groups", "delete", "2"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, EnglishLanText("UnitNotEmpty") + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(groups().contains(Group(2, "Sales")));

    ASSERT_EQ(run({"users", "delete", "1"}).code, 0);
    r = run({"groups", "delete", "2"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out + r.err, ""); // no question asked
    EXPECT_FALSE(groups().contains(Group(2, "Sales")));
}

TEST_P(UsersCommandsTest, UnknownIdsAreFailuresThatSaySo) {
    environment["QPW_NEW_PASSWORD"] = "pw";
    const QList<std::pair<QStringList, QString>> cases = {
        {{"groups", "rename", "99", "x"}, "The database has no group with the id 99."},
        {{"groups", "delete", "99"}, "The database has no group with the id 99."},
        {{"users", "edit", "99", "--name", "x"}, "The database has no user with the id 99."},
        {{"users", "passwd", "99"}, "The database has no user with the id 99."},
        {{"users", "delete", "99"}, "The database has no user with the id 99."},
    };
    for (const auto& [words, says] : cases) {
        const RunResult r = run(words);
        EXPECT_EQ(r.code, 1) << qPrintable(words.join(' '));
        EXPECT_EQ(r.err, says + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(groups().size(), 1);
}

struct Refusal {
    const char* label;
    QStringList words;
    const char* key;
};

// The checks and messages of the user dialogs, before anything is written or made on the server.
TEST_P(UsersCommandsTest, AddingAndEditingMakeTheDialogsChecks) {
    environment["QPW_NEW_PASSWORD"] = "pw";
    const QString bo = login("bo");
    const QString long21 = login(QString(15, u'x')); // 21 characters with the test's suffix
    const Refusal refusals[] = {
        {"LoginOf21", {"users", "add", long21, "--name", "Bo", "--group", "1"}, "UserInfoTooLong"},
        {"NameOf21", {"users", "add", bo, "--name", QString(21, u'n'), "--group", "1"}, "UserInfoTooLong"},
        {"BlankName", {"users", "add", bo, "--name", "  ", "--group", "1"}, "IncompleteInfo"},
        {"NoSuchGroup", {"users", "add", bo, "--name", "Bo", "--group", "99"}, "UnitNotValid"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.label);
        const RunResult r = run(refusal.words);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, EnglishLanText(refusal.key) + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(count("czy"), 0);
        EXPECT_EQ(accounts(refusal.words[2]), 0);
    }
    RunResult r = run({"users", "add", " " + bo + " ", "--name", " Bo ", "--group", "1", "--no-login"});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QString("1\t%1\tBo\t1\n").arg(bo));
    EXPECT_EQ(accounts(bo), 0);

    r = run({"users", "edit", "1", "--group", "99"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, EnglishLanText("UnitNotValid") + "\n");
    ASSERT_EQ(run({"groups", "add", "Sales"}).code, 0);
    r = run({"users", "edit", "1", "--name", "  Bo O'Neil  "});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QString("1\t%1\tBo O'Neil\t1\n").arg(bo));
    r = run({"users", "edit", "1", "--group", "2"});
    EXPECT_EQ(r.out, QString("1\t%1\tBo O'Neil\t2\n").arg(bo));
    EXPECT_EQ(users(), QJsonArray{User(1, bo, "Bo O'Neil", 2)});
}

// The whole life of a user with a login: made with the new password, given another, deleted with its permissions.
TEST_P(UsersCommandsTest, AUserWithALoginReadsTheProductTablesUntilDeleted) {
    const QString lee = login("lee");
    environment["QPW_NEW_PASSWORD"] = "n3w 'pw";
    RunResult r = run({"users", "add", lee, "--name", "Lee", "--group", "1"});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.endsWith(QString("1\t%1\tLee\t1\n").arg(lee))) << qPrintable(r.out);
    environment.remove("QPW_NEW_PASSWORD");
    ASSERT_EQ(run({"users", "add", login("kim"), "--name", "Kim", "--group", "1", "--no-login"}).code, 0);
    {
        TConnInfoPtr c = openDatabase();
        for (const auto& [user, folder] : {std::pair{1, 5}, {1, 6}, {2, 5}})
            ExecSQLText(*c, "insert into qx(userid,folderid,qx) values(?,?,2)", false, {user, folder});
        c->Close();
        RemoveConnInfo(c);
    }

    if (isMariaDB()) {
        int rows = -1;
        EXPECT_EQ(logIn(lee, "n3w 'pw", &rows), "");
        EXPECT_EQ(rows, 2);

        // Standard input without a line for the new password changes nothing.
        r = run({"users", "passwd", "1", "--new-password-stdin"});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains("--new-password-stdin")) << qPrintable(r.err);
        // Both passwords on standard input: the administrator's first, then the new one.
        r = admin(QStringList{"users", "passwd", "1", "--password-stdin", "--new-password-stdin"} + connection(),
                  password().toUtf8() + "\nsecond pw\n");
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, EnglishLanText("PasswordChanged") + "\n");
        EXPECT_NE(logIn(lee, "n3w 'pw"), "");
        EXPECT_EQ(logIn(lee, "second pw"), "");
        // The new password alone on standard input: its first line.
        r = run({"users", "passwd", "1", "--new-password-stdin"}, "third\n");
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(logIn(lee, "third"), "");
    } else {
        environment["QPW_NEW_PASSWORD"] = "second pw";
        r = run({"users", "passwd", "1"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, EnglishLanText("SQLiteHasNoLogins") + "\n");
        EXPECT_EQ(r.out, "");
    }

    r = run({"users", "delete", "1"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out + r.err, "");
    if (isMariaDB()) {
        EXPECT_NE(logIn(lee, "third"), "");
    }
    EXPECT_EQ(accounts(lee), 0);
    EXPECT_EQ(count("czy where userid=1"), 0);
    EXPECT_EQ(count("qx where userid=1"), 0);
    EXPECT_EQ(count("qx where userid=2"), 1); // the other user keeps its permissions
    EXPECT_EQ(users().size(), 1);
}

// The new password is asked for only where a login is made: an SQLite file has no logins, so there users add writes
// the user without one and says nothing of logins or passwords; on MariaDB its absence is a usage error before
// anything is made.
TEST_P(UsersCommandsTest, TheNewPasswordIsAskedForOnlyWhereALoginIsMade) {
    const QString ann = login("ann");
    const RunResult r = run({"users", "add", ann, "--name", "Ann", "--group", "1"});
    if (isMariaDB()) {
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains("QPW_NEW_PASSWORD")) << qPrintable(r.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(accounts(ann), 0);
        EXPECT_EQ(count("czy"), 0);
        return;
    }
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QString("1\t%1\tAnn\t1\n").arg(ann));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(users(), QJsonArray{User(1, ann, "Ann", 1)});
}

INSTANTIATE_TEST_SUITE_P(Engines, UsersCommandsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

class UsersUsageTest : public AdminUsageTest {
protected:
    void SetUp() override {
        AdminUsageTest::SetUp();
        ASSERT_EQ(run({"create"}).code, 0);
        ASSERT_EQ(run({"users", "add", "ann", "--name", "Ann", "--group", "1", "--no-login"}).code, 0);
    }
};

TEST_P(UsersUsageTest, ExitsWithTwoAndChangesNothing) {
    const UsageCase& c = GetParam();
    const RunResult r = run(c.words, c.newPasswordSet);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(r.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(run({"groups", "list"}).out.count('\n'), 1);
    EXPECT_EQ(run({"users", "list"}).out, "1\tann\tAnn\t1\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UsersUsageTest,
    ::testing::Values(
        UsageCase{"GroupsAddWithoutName", {"groups", "add"}, "Usage: paperwell-admin groups add NAME"},
        UsageCase{"GroupsAddTwoNames", {"groups", "add", "a", "b"}, "Usage: paperwell-admin groups add NAME"},
        UsageCase{"GroupsRenameWithoutName", {"groups", "rename", "1"}, "Usage: paperwell-admin groups rename"},
        UsageCase{"GroupsRenameIdNoNumber", {"groups", "rename", "one", "x"}, "The group id must be a whole number"},
        UsageCase{"GroupsDeleteIdNoNumber", {"groups", "delete", "1x"}, "The group id must be a whole number"},
        UsageCase{"GroupsListExtraWord", {"groups", "list", "all"}, "Usage: paperwell-admin groups list"},
        UsageCase{
            "AnotherCommandsOption", {"groups", "add", "x", "--name", "y"}, "--name is not an option of groups add"},
        UsageCase{"DeleteWithAnOptionOfAdd", {"users", "delete", "1", "--no-login"}, "--no-login is not an option"},
        UsageCase{"UsersAddWithoutLogin",
                  {"users", "add", "--name", "Bo", "--group", "1", "--no-login"},
                  "Usage: paperwell-admin users add"},
        UsageCase{"UsersAddWithoutName", {"users", "add", "bo", "--group", "1", "--no-login"}, "--name and --group"},
        UsageCase{"UsersAddWithoutGroup", {"users", "add", "bo", "--name", "Bo", "--no-login"}, "--name and --group"},
        UsageCase{"UsersAddGroupNoNumber",
                  {"users", "add", "bo", "--name", "Bo", "--group", "sales", "--no-login"},
                  "--group must be a whole number"},
        UsageCase{"UsersAddNoLoginWithAPassword",
                  {"users", "add", "bo", "--name", "Bo", "--group", "1", "--no-login", "--new-password-stdin"},
                  "--no-login"},
        UsageCase{"UsersAddPasswordAsAnArgument",
                  {"users", "add", "bo", "--name", "Bo", "--group", "1", "--new-password", "secret"},
                  "Unknown option",
                  true},
        UsageCase{"UsersEditNothing", {"users", "edit", "1"}, "--name, --group or both"},
        UsageCase{"UsersEditIdNoNumber", {"users", "edit", "x", "--name", "Bo"}, "The user id must be a whole number"},
        UsageCase{"UsersEditGroupNoNumber", {"users", "edit", "1", "--group", "x"}, "--group must be a whole number"},
        UsageCase{"UsersPasswdWithoutNewPassword", {"users", "passwd", "1"}, "QPW_NEW_PASSWORD"},
        UsageCase{"UsersPasswdPasswordAsAnArgument",
                  {"users", "passwd", "1", "--password", "secret"},
                  "Unknown option",
                  true},
        UsageCase{"UsersPasswdIdNoNumber", {"users", "passwd", "x"}, "The user id must be a whole number", true},
        UsageCase{"UsersDeleteWithoutId", {"users", "delete"}, "Usage: paperwell-admin users delete ID"},
        UsageCase{"UsersUnknownCommand", {"users", "remove", "1"}, "Unknown command"}),
    UsageCaseName);

using UsersHelpTest = TestEnv;

// Each command's help says what its plain listing holds, where the new password comes from and which server logins
// it touches; the overview keeps every summary in its column, also beside a long usage.
TEST_F(UsersHelpTest, TheHelpNamesTheColumnsAndThePasswordSources) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QPW_REGISTRY_FILE", registryFile());
    RunResult r = RunAdmin({"--help"}, env);
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("\n" + QString(44, u' ') + "add a user, with its server login\n")) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains("\n  groups list [--json] [connection options] list the groups")) << qPrintable(r.out);
    const QList<std::pair<QStringList, QStringList>> helps = {
        {{"groups", "list"}, {"the id and the name, separated by a tab", "--json"}},
        {{"users", "list"}, {"the id, the login, the name and the group id", "--json"}},
        {{"users", "add"},
         {"QPW_NEW_PASSWORD", "--new-password-stdin", "--no-login", "no password is asked for",
          "holds this database's role"}},
        {{"users", "passwd"},
         {"QPW_NEW_PASSWORD", "the second when --password-stdin", "holds its role", "refused and left as it is"}},
        {{"users", "delete"}, {"holds this database's role", "is left as it is and only the user is deleted"}},
    };
    for (const auto& [words, says] : helps) {
        r = RunAdmin(words + QStringList{"--help"}, env);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith("Usage: paperwell-admin " + words.join(' '))) << qPrintable(r.out);
        for (const QString& text : says)
            EXPECT_TRUE(r.out.contains(text)) << qPrintable(words.join(' ')) << ": " << qPrintable(text);
    }
}

} // namespace
