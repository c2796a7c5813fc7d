// The folders and perms commands, run in process as the program runs them (AdminTestEnv.h), on an SQLite file and on
// the MariaDB test server, on a small tree with known permissions (common/FolderFixture.h).
#include "AdminTestEnv.h"

#include "common/FolderFixture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds one entry of the folders listing as the --json output gives it, so whole arrays can be
// compared with EXPECT_EQ. system defaults to false because most of the fixture's folders are
// ordinary.
QJsonObject Folder(int id, int parent, const QString& name, int depth, bool system = false) {
    return {{"id", id}, {"parent", parent}, {"name", name}, {"depth", depth}, {"system", system}};
}
// Builds one entry of perms show --json: the folder id, the own level word, the effective level
// word and the id of the folder that decides the effective level. A folder with its own level
// names itself, as in Qx(22, "edit", "edit", 22).
QJsonObject Qx(int folder, const char* own, const char* effective, int from) {
    return {{"folder", folder}, {"own", own}, {"effective", effective}, {"from", from}};
}

// The English text of a message that names an id.
QString SaysWithId(const char* key, int id) { return EnglishLanText(key).replace("%d", QString::number(id)) + "\n"; }

// Runs once per engine. Each test starts from the folder fixture plus two extra qx rows, and
// drives the command line in process, reading the database back through a connection of its own.
class FoldersCommandsTest : public AdminProductTest {
protected:
    // The base SetUp runs first. When it skips the test or fails fatally, nothing is written,
    // since there may be no database to write to.
    void SetUp() override {
        AdminProductTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The two inserts come after WriteFolderFixture so the fixture's rows exist first.
        withDatabase([](TConnInfo& c) {
            WriteFolderFixture(c);
            // A marker of another user id on a top-level folder, and a level that the console never writes.
            ExecSQLText(c, "insert into qx(userid,folderid,qx) values(5,20,8)", false);
            // Level 6 for user 1 on folder 19 has no level word, so perms show prints it as "qx6",
            // both own and effective, with 19 deciding.
            ExecSQLText(c, "insert into qx(userid,folderid,qx) values(1,19,6)", false);
        });
    }

    // A command on the test's database. The login comes with --login: the perms commands take --user for the id of
    // the product's user.
    RunResult run(const QStringList& words) {
        // Works on a copy of the connection options. Only the first "--user" is renamed to
        // "--login" and its value stays after it. When the connection has no --user, indexOf gives
        // -1 and the options pass as they are.
        QStringList options = connection();
        if (const qsizetype user = options.indexOf("--user"); user >= 0)
            options[user] = "--login";
        // The command words come before the connection options, and the password is handed over as
        // admin's third argument.
        return admin(words + options, {}, password());
    }
    // The full listing parsed from JSON. The tests compare it whole, by index, or with contains.
    QJsonArray folders() { return JsonList(run({"folders", "list", "--json"})); }
    // Every folder's levels for one product user id, in the same order as the folders listing.
    QJsonArray perms(int user) { return JsonList(run({"perms", "show", "--user", QString::number(user), "--json"})); }

    // Opens a fresh connection for each piece of work, then closes and removes it, so every read
    // sees what the command runs before it have written.
    void withDatabase(const std::function<void(TConnInfo&)>& work) {
        TConnInfoPtr c = openDatabase();
        work(*c);
        c->Close();
        RemoveConnInfo(c);
    }
    // Every folder row, used as a snapshot: the refusals test compares it before and after.
    QStringList rows() {
        QStringList all;
        withDatabase([&all](TConnInfo& c) { all = FolderRows(c); });
        return all;
    }
    // The qx rows of one folder as "userid:level" strings. For example, "1:4" after setting user 1
    // to level 4, or "-1:8" after perms inherit.
    QStringList rowsOf(int folder) {
        QStringList all;
        withDatabase([&all, folder](TConnInfo& c) { all = QxRowsOf(c, folder); });
        return all;
    }
};

// The tree's order: the root first with the ordinary folders below it by name, letter case aside, each before the
// folders below it; then the system folders beside the root by id. Hidden folders and what is below them are left
// out; parent is the stored fatherfolderid.
TEST_P(FoldersCommandsTest, FoldersListGivesTheTreeInItsOrder) {
    // The system folders' names are taken from the English texts rather than written out, so the
    // expectations follow the language file.
    const QString root = EnglishLanText("SysFolderName0"), system19 = EnglishLanText("SysFolderName19"),
                  bin = EnglishLanText("SysFolderName20");
    // beta sorts after Alpha because letter case is ignored. Empty (27) comes before Holder (26)
    // by name, not by id. The system folders 19 and 20 come last with depth 0 and parent 0.
    // Folders 24 and 25 are absent; the refusals below treat them as not shown.
    EXPECT_EQ(folders(), (QJsonArray{Folder(0, 0, root, 0, true), Folder(22, 0, "Alpha", 1), Folder(23, 22, "Child", 2),
                                     Folder(21, 0, "beta", 1), Folder(27, 21, "Empty", 2), Folder(26, 21, "Holder", 2),
                                     Folder(19, 0, system19, 0, true), Folder(20, 0, bin, 0, true)}));
    // A plain line holds id, parent, depth, system and name, separated by tabs, one folder per
    // line.
    EXPECT_EQ(run({"folders", "list"}).out, QString("0\t0\t0\ttrue\t%1\n"
                                                    "22\t0\t1\tfalse\tAlpha\n"
                                                    "23\t22\t2\tfalse\tChild\n"
                                                    "21\t0\t1\tfalse\tbeta\n"
                                                    "27\t21\t2\tfalse\tEmpty\n"
                                                    "26\t21\t2\tfalse\tHolder\n"
                                                    "19\t0\t0\ttrue\t%2\n"
                                                    "20\t0\t0\ttrue\t%3\n")
                                                .arg(root, system19, bin));
    // The tree form indents two blanks per depth, then prints the name, a tab and the id. The
    // system folders sit at depth 0, so they have no indent.
    EXPECT_EQ(run({"folders", "list", "--tree"}).out, QString("%1\t0\n"
                                                              "  Alpha\t22\n"
                                                              "    Child\t23\n"
                                                              "  beta\t21\n"
                                                              "    Empty\t27\n"
                                                              "    Holder\t26\n"
                                                              "%2\t19\n"
                                                              "%3\t20\n")
                                                          .arg(root, system19, bin));
    // --tree changes only the plain form: with --json it gives exactly the same array as the
    // listing without it.
    EXPECT_EQ(JsonList(run({"folders", "list", "--tree", "--json"})), folders());
}

// Own level as the user manager shows it, effective level and the folder that decides: a folder that inherits takes
// the nearest ancestor's own level; a top-level folder that inherits has nothing to inherit from.
TEST_P(FoldersCommandsTest, PermsShowGivesOwnAndEffectiveLevelsAndWhereTheyComeFrom) {
    // For user 1, Child (23) inherits edit from Alpha (22). Folder 20 is top-level and inherits,
    // so it has no ancestor to take a level from: both levels read "inherited" and it names itself
    // as deciding.
    EXPECT_EQ(perms(1),
              (QJsonArray{Qx(0, "read", "read", 0), Qx(22, "edit", "edit", 22), Qx(23, "inherited", "edit", 22),
                          Qx(21, "none", "none", 21), Qx(27, "full", "full", 27), Qx(26, "none", "none", 26),
                          Qx(19, "qx6", "qx6", 19), Qx(20, "inherited", "inherited", 20)}));
    // User 2 has no level on the root but read on Alpha, so Child's effective level is read,
    // decided by 22.
    EXPECT_EQ(perms(2),
              (QJsonArray{Qx(0, "none", "none", 0), Qx(22, "read", "read", 22), Qx(23, "inherited", "read", 22),
                          Qx(21, "none", "none", 21), Qx(27, "list", "list", 27), Qx(26, "none", "none", 26),
                          Qx(19, "none", "none", 19), Qx(20, "inherited", "inherited", 20)}));
    // --folder narrows the output to the one entry, with the same values it has in the full
    // listing.
    EXPECT_EQ(JsonList(run({"perms", "show", "--user", "1", "--folder", "23", "--json"})),
              QJsonArray{Qx(23, "inherited", "edit", 22)});
    // The plain form has the JSON's four fields in order, followed by the folder's name.
    RunResult r = run({"perms", "show", "--user", "1", "--folder", "23"});
    EXPECT_EQ(r.out, "23\tinherited\tedit\t22\tChild\n");
    r = run({"perms", "show", "--user", "1"});
    // Checks only the first two lines, with the root's name from the language file, then counts
    // the rest.
    EXPECT_TRUE(r.out.startsWith(
        QString("0\tread\tread\t0\t%1\n22\tedit\tedit\t22\tAlpha\n").arg(EnglishLanText("SysFolderName0"))))
        << qPrintable(r.out);
    // Eight lines: one for each folder of the listing.
    EXPECT_EQ(r.out.count('\n'), 8);
}

// Each write prints what it left where it has something to show, and perms show sees it: an own level ends a folder's
// inheritance for every user, also at the level it inherited; inheriting removes every user's own level; revoking
// takes the user's rows and leaves the markers.
TEST_P(FoldersCommandsTest, PermsSetInheritAndRevokeChangeWhatPermsShowSees) {
    // perms set prints the folder's resulting row. beta now has its own level, so it decides
    // itself (21).
    RunResult r = run({"perms", "set", "--user", "1", "--folder", "21", "read"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, "21\tread\tread\t21\tbeta\n");
    // The level can be given as a number: 4 prints as edit. Child stops inheriting, so its
    // deciding folder becomes 23 itself.
    r = run({"perms", "set", "--user", "1", "--folder", "23", "4"});
    EXPECT_EQ(r.out, "23\tedit\tedit\t23\tChild\n");
    // Only user 1's row is written for folder 23.
    EXPECT_EQ(rowsOf(23), QStringList{"1:4"});
    // User 2 had inherited read from 22 here. After user 1's own level it shows none, decided by
    // 23, with no row of its own.
    EXPECT_EQ(JsonList(run({"perms", "show", "--user", "2", "--folder", "23", "--json"})),
              QJsonArray{Qx(23, "none", "none", 23)});

    // perms inherit prints nothing and succeeds.
    r = run({"perms", "inherit", "--folder", "27"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out + r.err, "");
    // After inheriting, folder 27 keeps a single row with user id -1 and level 8, which the help
    // gives as the inherited level.
    EXPECT_EQ(rowsOf(27), QStringList{"-1:8"});
    // The level word is accepted in another letter case. The printed row shows the effective level
    // taken from the root, which gives user 2 nothing.
    r = run({"perms", "set", "--user", "2", "--folder", "22", "Inherited"});
    EXPECT_EQ(r.out, "22\tinherited\tnone\t0\tAlpha\n"); // bob has no level on the root
    // Setting inherited for user 2 also made folder 22 inherit for user 1, whose read now comes
    // from the root (0) instead of its own edit.
    EXPECT_EQ(JsonList(run({"perms", "show", "--user", "1", "--folder", "22", "--json"})),
              QJsonArray{Qx(22, "inherited", "read", 0)});

    // revoke prints nothing on either stream.
    r = run({"perms", "revoke", "--user", "1"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out + r.err, "");
    // With user 1's rows gone, the folders that still hold their own level for other users (21,
    // 23, 26) show none from themselves. Folders 22 and 27 inherit from 0 and 21, and 19 loses the
    // level 6.
    EXPECT_EQ(perms(1),
              (QJsonArray{Qx(0, "none", "none", 0), Qx(22, "inherited", "none", 0), Qx(23, "none", "none", 23),
                          Qx(21, "none", "none", 21), Qx(27, "inherited", "none", 21), Qx(26, "none", "none", 26),
                          Qx(19, "none", "none", 19), Qx(20, "inherited", "inherited", 20)}));
    EXPECT_EQ(rowsOf(20), QStringList{"5:8"}); // a marker of any user id stays
}

// perms report: the contract's columns, one row per folder in the tree's order or per user by name, CRLF line ends.
TEST_P(FoldersCommandsTest, PermsReportGivesTheColumnsScriptsRelyOn) {
    // DefUnit is the English name of the group that both fixture users belong to.
    const QString root = EnglishLanText("SysFolderName0"), system19 = EnglishLanText("SysFolderName19"),
                  bin = EnglishLanText("SysFolderName20"), group = EnglishLanText("DefUnit");
    // With no --format the report is CSV.
    RunResult r = run({"perms", "report", "--user", "1"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.err, "");
    // The path column joins the names from the root down with '/'. Every line ends in CR LF,
    // including the last.
    EXPECT_EQ(r.out, QString("folder_id,path,own,effective,from_id\r\n"
                             "0,%1,read,read,0\r\n"
                             "22,%1/Alpha,edit,edit,22\r\n"
                             "23,%1/Alpha/Child,inherited,edit,22\r\n"
                             "21,%1/beta,none,none,21\r\n"
                             "27,%1/beta/Empty,full,full,27\r\n"
                             "26,%1/beta/Holder,none,none,26\r\n"
                             "19,%2,qx6,qx6,19\r\n"
                             "20,%3,inherited,inherited,20\r\n")
                         .arg(root, system19, bin));
    // A folder report has one row per user, sorted by name. It carries the user's effective level
    // and the deciding folder, not the own level.
    r = run({"perms", "report", "--folder", "23", "--format", "csv"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    // Both users take Child's level from Alpha (22): ann edit, bob read.
    EXPECT_EQ(r.out, QString("user_id,login,name,group,effective,from_id\r\n"
                             "1,ann,Ann,%1,edit,22\r\n"
                             "2,bob,Bob,%1,read,22\r\n")
                         .arg(group));
}

// The report and perms show read the same model: for every folder and user the same own and effective levels and the
// same deciding folder.
TEST_P(FoldersCommandsTest, PermsReportAgreesWithPermsShowOnEveryFolder) {
    // These two changes run first so the comparison also covers an own level for user 2 on beta
    // and an inheriting Empty.
    ASSERT_EQ(run({"perms", "set", "--user", "2", "--folder", "21", "edit"}).code, 0);
    ASSERT_EQ(run({"perms", "inherit", "--folder", "27"}).code, 0);
    // Splits a report on CR LF. The output ends with CR LF, so the last piece must be empty; that
    // piece and the header line are dropped.
    const auto lines = [](const RunResult& r) {
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        QStringList all = r.out.split("\r\n");
        EXPECT_EQ(all.takeLast(), "");
        all.removeFirst();
        return all;
    };
    // Taken after the changes above, so both commands read the same state.
    QHash<int, QJsonArray> shown{{1, perms(1)}, {2, perms(2)}};
    for (const int user : {1, 2}) {
        const QStringList rows = lines(run({"perms", "report", "--user", QString::number(user)}));
        // The two sizes must match before rows are compared by index, since both commands list
        // folders in the tree's order.
        ASSERT_EQ(rows.size(), shown[user].size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Splitting on commas works here because the fixture's names hold no commas. f[1], the
            // path, is not compared.
            const QStringList f = rows[i].split(',');
            // Rebuilds a perms show entry from the report's id, own, effective and from_id
            // columns, so the whole object is compared.
            EXPECT_EQ(Qx(f[0].toInt(), qPrintable(f[2]), qPrintable(f[3]), f[4].toInt()), shown[user][i].toObject());
        }
    }
    // Goes over every folder the listing shows, the system folders included.
    for (const QJsonValue& folder : folders()) {
        const int id = folder.toObject()["id"].toInt();
        const QStringList rows = lines(run({"perms", "report", "--folder", QString::number(id)}));
        // One row for each of the fixture's two users.
        ASSERT_EQ(rows.size(), 2);
        for (const QString& row : rows) {
            const QStringList f = row.split(',');
            // Asks perms show about the report row's user (f[0]) on this folder and takes its
            // single entry.
            const QJsonObject expected =
                JsonList(run({"perms", "show", "--user", f[0], "--folder", QString::number(id), "--json"}))[0]
                    .toObject();
            // In a folder report, effective is the fifth column and from_id the sixth.
            EXPECT_EQ(f[4], expected["effective"].toString()) << id << " " << qPrintable(row);
            EXPECT_EQ(f[5].toInt(), expected["from"].toInt()) << id << " " << qPrintable(row);
        }
    }
}

// --output writes the same bytes as standard output would get, replacing a file whole, and prints nothing; a file
// that cannot be written fails with the reason. HTML is one page with the names escaped and UTF-8 kept.
TEST_P(FoldersCommandsTest, PermsReportWritesCsvOrHtmlToStandardOutputOrAFile) {
    // The new name holds a comma, double quotes, a tag and Chinese characters, so both formats
    // have to escape it.
    ASSERT_EQ(run({"folders", "rename", "27", QString::fromUtf8("财务, \"Q1\" <b>")}).code, 0);
    const RunResult csv = run({"perms", "report", "--user", "1"});
    // The CSV field is wrapped in double quotes, with each inner quote doubled. The whole path is
    // one field, including the root's name.
    EXPECT_TRUE(csv.out.contains(QString::fromUtf8("\r\n27,\"%1/beta/财务, \"\"Q1\"\" <b>\",full,full,27\r\n")
                                     .arg(EnglishLanText("SysFolderName0"))))
        << qPrintable(csv.out);
    const RunResult html = run({"perms", "report", "--user", "1", "--format", "html"});
    EXPECT_EQ(html.code, 0) << qPrintable(html.err);
    EXPECT_TRUE(html.out.startsWith("<!DOCTYPE html>\n")) << qPrintable(html.out);
    EXPECT_TRUE(html.out.contains("<title>Effective permissions of Ann (login ann)</title>"));
    // The name's quotes and angle brackets become entities in HTML, while the Chinese characters
    // are kept as they are.
    EXPECT_TRUE(html.out.contains(QString::fromUtf8("/beta/财务, &quot;Q1&quot; &lt;b&gt;</td>")));
    // No raw <b> anywhere: the tag in the name was escaped, and the page itself uses none.
    EXPECT_FALSE(html.out.contains("<b>"));

    // The file starts out over 4000 bytes long. A report written over it without truncating would
    // leave the old bytes after its own, and the comparison would fail.
    const QString file = path("report.csv");
    WriteFile(file, "an older report that is longer than the new one, to be replaced whole\n" + QByteArray(4000, 'x'));
    // Both formats are written to the same file in turn, so the second run also replaces the first
    // run's output.
    for (const auto& [format, expected] : {std::pair{QString("csv"), csv.out}, std::pair{QString("html"), html.out}}) {
        const RunResult r = run({"perms", "report", "--user", "1", "--format", format, "--output", file});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out + r.err, "");
        // Compared as bytes with the UTF-8 of the standard output captured above.
        EXPECT_EQ(ReadFile(file), expected.toUtf8());
    }
    // The directory does not exist. The run fails with 1, prints nothing on standard output, and
    // leaves no file behind.
    const RunResult r = run({"perms", "report", "--folder", "23", "--output", path("missing/report.csv")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.startsWith("The report could not be written to \"" + path("missing/report.csv") + "\": "))
        << qPrintable(r.err);
    EXPECT_FALSE(QFileInfo::exists(path("missing/report.csv")));
}

// folders add prints the new folder as the listing does; rename and delete change what the listing shows.
TEST_P(FoldersCommandsTest, FoldersAddRenameAndDeleteChangeTheListing) {
    // The new folder gets id 28, the next after the fixture's 27, and depth 3 below Child.
    RunResult r = run({"folders", "add", "23", "Grandchild"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, "28\t23\t3\tfalse\tGrandchild\n");
    // Index 3 because the listing puts the root, Alpha and Child before it.
    EXPECT_EQ(folders()[3], Folder(28, 23, "Grandchild", 3));
    // A new folder inherits where the database keeps permissions; a file keeps none.
    EXPECT_EQ(JsonList(run({"perms", "show", "--user", "1", "--folder", "28", "--json"})),
              QJsonArray{isMariaDB() ? Qx(28, "inherited", "edit", 22) : Qx(28, "none", "none", 28)});

    // The name is stored trimmed: "  Zeta " becomes Zeta.
    r = run({"folders", "rename", "28", "  Zeta "});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, "28\t23\t3\tfalse\tZeta\n");
    // Deleting the empty new folder prints nothing.
    r = run({"folders", "delete", "28"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out + r.err, "");
    // The listing is back to the fixture's eight folders.
    EXPECT_EQ(folders().size(), 8);
    // No qx row is left for the deleted folder, including on MariaDB, where the folder had been
    // given inheritance.
    EXPECT_EQ(rowsOf(28), QStringList());
}

// Refusals: exit code 1, the window's message on standard error, nothing on standard output, nothing changed.
TEST_P(FoldersCommandsTest, RefusalsSayWhyAndChangeNothing) {
    // Each case pairs the command words with the exact text expected on standard error. Folders 0
    // and 20 share one message. 24 and 25 are folders the listing leaves out. User 9 does not
    // exist.
    const QList<std::pair<QStringList, QString>> cases = {
        {{"folders", "delete", "0"}, EnglishLanText("DeleteRoot") + "\n"},
        {{"folders", "delete", "20"}, EnglishLanText("DeleteRoot") + "\n"},
        {{"folders", "delete", "26"}, EnglishLanText("FolderNotEmpty") + "\n"},
        {{"folders", "delete", "23"}, EnglishLanText("FolderNotEmpty") + "\n"},
        {{"folders", "delete", "24"}, SaysWithId("FolderNotShown", 24)},
        {{"folders", "add", "25", "x"}, SaysWithId("FolderNotShown", 25)},
        {{"folders", "rename", "21", "  "}, EnglishLanText("FolderNameEmpty") + "\n"},
        {{"perms", "set", "--user", "1", "--folder", "0", "inherited"}, EnglishLanText("TopFolderNoInherit") + "\n"},
        {{"perms", "inherit", "--folder", "19"}, EnglishLanText("TopFolderNoInherit") + "\n"},
        {{"perms", "set", "--user", "9", "--folder", "21", "read"}, SaysWithId("NoSuchUser", 9)},
        {{"perms", "show", "--user", "9"}, SaysWithId("NoSuchUser", 9)},
        {{"perms", "revoke", "--user", "9"}, SaysWithId("NoSuchUser", 9)},
        {{"perms", "show", "--user", "1", "--folder", "25"}, SaysWithId("FolderNotShown", 25)},
        {{"perms", "report", "--user", "9"}, SaysWithId("NoSuchUser", 9)},
        {{"perms", "report", "--folder", "25", "--output", "unused.csv"}, SaysWithId("FolderNotShown", 25)},
    };
    // The full folder rows are compared after every refusal has run.
    const QStringList before = rows();
    for (const auto& [words, says] : cases) {
        // Puts the command into every failure message from this iteration.
        SCOPED_TRACE(words.join(' ').toStdString());
        const RunResult r = run(words);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, says);
        EXPECT_EQ(r.out, "");
    }
    // No refusal may have changed a folder row.
    EXPECT_EQ(rows(), before);
}

// One hostile name with what each step should make of it.
struct HostileName {
    // Shown by SCOPED_TRACE for the case.
    const char* label;
    QString typed;
    QString added;   // made a valid title, as for every new folder
    QString renamed; // as typed, trimmed and cut to 255
    QString plain;   // the renamed name in a plain listing
};

// Names are data: the JSON gives them exactly as stored, a plain listing keeps each on its line and in its field.
TEST_P(FoldersCommandsTest, HostileNamesComeBackAsStored) {
    // 300 characters ending in a single quote. Add drops the quote and cuts to 254. Rename keeps
    // up to 255, so the quote, as the 300th character, falls off.
    const QString long300 = QString(299, u'名') + "'";
    // What add stores differs from what was typed, for example with single quotes left out. What
    // rename stores is the typed text trimmed and cut. The plain listing writes tab, newline and
    // \x01 as escapes, so each name stays on its line and in its field.
    const HostileName names[] = {
        {"Quotes", "O'Brien's \"team\"", "OBriens  team", "O'Brien's \"team\"", "O'Brien's \"team\""},
        {"Statement", "x'); drop table folders; --", "x); drop table folders; --", "x'); drop table folders; --",
         "x'); drop table folders; --"},
        {"Chinese", QString::fromUtf8("财务部 '一'"), QString::fromUtf8("财务部 一"), QString::fromUtf8("财务部 '一'"),
         QString::fromUtf8("财务部 '一'")},
        {"Long300", long300, QString(254, u'名'), QString(255, u'名'), QString(255, u'名')},
        {"ControlCharacters", "a\tb\nc\x01", "a\tb\nc\x01", "a\tb\nc\x01", "a\\tb\\nc\\x01"},
    };
    // The case's expected id: it is increased before each add, so the first name gets 28 and the
    // fifth 32.
    int id = 27;
    for (const HostileName& n : names) {
        SCOPED_TRACE(n.label);
        ++id;
        // Each name is added below beta (21), so it gets depth 2.
        RunResult r = run({"folders", "add", "21", n.typed});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        // Checked with contains because the new folder's place depends on how its name sorts.
        EXPECT_TRUE(folders().contains(Folder(id, 21, n.added, 2)));
        r = run({"folders", "rename", QString::number(id), n.typed});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        // rename prints the plain listing row of the folder it changed.
        EXPECT_EQ(r.out, QString("%1\t21\t2\tfalse\t%2\n").arg(id).arg(n.plain));
        EXPECT_TRUE(folders().contains(Folder(id, 21, n.renamed, 2)));
        // At depth 2 the tree line starts with four blanks, and the escaped name is followed by a
        // tab and the id.
        EXPECT_TRUE(
            run({"folders", "list", "--tree"}).out.contains("\n    " + n.plain + "\t" + QString::number(id) + "\n"));
    }
    // The fixture's eight folders plus one for each of the five names.
    EXPECT_EQ(folders().size(), 8 + 5);
}

// Every test of this suite runs once on an SQLite file and once on the MariaDB server.
INSTANTIATE_TEST_SUITE_P(Engines, FoldersCommandsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

// A usage error must leave the database as it was. SetUp builds a small database through the
// command line itself.
class FoldersUsageTest : public AdminUsageTest {
protected:
    void SetUp() override {
        AdminUsageTest::SetUp();
        // Each step is asserted, because a usage test on a half-built database would prove
        // nothing.
        ASSERT_EQ(run({"create"}).code, 0);
        ASSERT_EQ(run({"users", "add", "ann", "--name", "Ann", "--group", "1", "--no-login"}).code, 0);
        ASSERT_EQ(run({"folders", "add", "0", "Alpha"}).code, 0);
        // This relies on the folder just added getting id 21, so ann has her own level read on
        // Alpha.
        ASSERT_EQ(run({"perms", "set", "--user", "1", "--folder", "21", "read"}).code, 0);
    }
    // The folders listing and ann's levels, joined into one string that is compared before and
    // after the command.
    QString state() {
        return run({"folders", "list", "--json"}).out + run({"perms", "show", "--user", "1", "--json"}).out;
    }
};

TEST_P(FoldersUsageTest, ExitsWithTwoAndChangesNothing) {
    const UsageCase& c = GetParam();
    const QString before = state();
    // Makes sure SetUp's own level is visible, so an unchanged state really covers permissions.
    ASSERT_TRUE(before.contains("\"own\": \"read\"")) << qPrintable(before);
    const RunResult r = run(c.words);
    // Usage errors end with 2, while refusals of valid commands end with 1.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(c.says)) << qPrintable(r.err);
    EXPECT_EQ(r.out, "");
    // The folders and ann's levels are as they were.
    EXPECT_EQ(state(), before);
}

// 7, 10 and qx5 are refused as levels. Format names are matched in exact case, so CSV is refused.
// A second --user is taken as a login clash, hence "--login". With --type mysql, --user already
// names the login, so --login clashes with it.
INSTANTIATE_TEST_SUITE_P(
    Commands, FoldersUsageTest,
    ::testing::Values(
        UsageCase{"FoldersListExtraWord", {"folders", "list", "all"}, "Usage: paperwell-admin folders list"},
        UsageCase{"FoldersListWithFolder", {"folders", "list", "--folder", "21"}, "--folder is not an option"},
        UsageCase{"FoldersAddWithoutName", {"folders", "add", "21"}, "Usage: paperwell-admin folders add"},
        UsageCase{"FoldersAddParentNoNumber", {"folders", "add", "x", "A"}, "The folder id must be a whole number"},
        UsageCase{"FoldersRenameWithoutName", {"folders", "rename", "21"}, "Usage: paperwell-admin folders rename"},
        UsageCase{"FoldersDeleteIdNoNumber", {"folders", "delete", "2x"}, "The folder id must be a whole number"},
        UsageCase{"FoldersDeleteWithJson", {"folders", "delete", "21", "--json"}, "--json is not an option"},
        UsageCase{"PermsShowWithoutUser", {"perms", "show"}, "--user ID is missing"},
        UsageCase{"PermsShowUserNoNumber", {"perms", "show", "--user", "ann"}, "--user must be a whole number"},
        UsageCase{"PermsShowFolderNoNumber",
                  {"perms", "show", "--user", "1", "--folder", "x"},
                  "--folder must be a whole number"},
        UsageCase{"PermsShowUserTwice", {"perms", "show", "--user", "1", "--user", "ann"}, "--login"},
        UsageCase{"PermsSetWithoutLevel", {"perms", "set", "--user", "1", "--folder", "21"}, "Usage: paperwell-admin"},
        UsageCase{"PermsSetWithoutFolder", {"perms", "set", "--user", "1", "read"}, "--folder ID is missing"},
        UsageCase{"PermsSetQx5", {"perms", "set", "--user", "1", "--folder", "21", "qx5"}, "The level must be"},
        UsageCase{"PermsSetSevenByNumber", {"perms", "set", "--user", "1", "--folder", "21", "7"}, "The level must"},
        UsageCase{"PermsSetTen", {"perms", "set", "--user", "1", "--folder", "21", "10"}, "The level must be"},
        UsageCase{"PermsSetUnknownLevel", {"perms", "set", "--user", "1", "--folder", "21", "owner"}, "not \"owner\""},
        UsageCase{"PermsSetJson", {"perms", "set", "--user", "1", "--folder", "21", "read", "--json"}, "--json is not"},
        UsageCase{"PermsInheritWithoutFolder", {"perms", "inherit"}, "--folder ID is missing"},
        UsageCase{"PermsInheritExtraWord", {"perms", "inherit", "--folder", "21", "now"}, "Usage: paperwell-admin"},
        UsageCase{"PermsRevokeWithoutUser", {"perms", "revoke"}, "--user ID is missing"},
        UsageCase{"PermsReportWithoutSubject", {"perms", "report"}, "Give either --user ID or --folder ID."},
        UsageCase{"PermsReportUserAndFolder",
                  {"perms", "report", "--user", "1", "--folder", "21"},
                  "Give either --user ID or --folder ID."},
        UsageCase{"PermsReportUserNoNumber", {"perms", "report", "--user", "ann"}, "--user must be a whole number"},
        UsageCase{"PermsReportFolderTwice",
                  {"perms", "report", "--folder", "21", "--folder", "22"},
                  "--folder is given more than once"},
        UsageCase{"PermsReportUnknownFormat",
                  {"perms", "report", "--user", "1", "--format", "xml"},
                  "--format must be csv or html, not \"xml\"."},
        UsageCase{"PermsReportUpperCaseFormat",
                  {"perms", "report", "--user", "1", "--format", "CSV"},
                  "--format must be csv or html, not \"CSV\"."},
        UsageCase{"PermsReportEmptyFormat",
                  {"perms", "report", "--user", "1", "--format", ""},
                  "--format must be csv or html, not \"\"."},
        UsageCase{"PermsReportFormatTwice",
                  {"perms", "report", "--user", "1", "--format", "csv", "--format", "html"},
                  "--format is given more than once."},
        UsageCase{"PermsReportOutputTwice",
                  {"perms", "report", "--user", "1", "--output", "a.csv", "--output", "b.csv"},
                  "--output is given more than once."},
        UsageCase{"PermsReportJson", {"perms", "report", "--user", "1", "--json"}, "--json is not an option"},
        UsageCase{"PermsReportExtraWord", {"perms", "report", "--user", "1", "now"}, "Usage: paperwell-admin perms"},
        UsageCase{"LoginGivenTwice",
                  {"folders", "list", "--type", "mysql", "--server", "127.0.0.1", "--user", "a", "--login", "b"},
                  "--user and --login both name the login"}),
    UsageCaseName);

using FoldersHelpTest = TestEnv;

// Each command's help says what its lines hold, the levels it takes and where the login goes.
TEST_F(FoldersHelpTest, TheHelpNamesTheColumnsLevelsAndTheLogin) {
    // Runs the real program from the system environment, pointed at the test's registry file.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QPW_REGISTRY_FILE", registryFile());
    // Each command's words are paired with texts its help must contain.
    const QList<std::pair<QStringList, QStringList>> helps = {
        {{"folders", "list"}, {"two blanks per depth", "\"parent\"", "--json"}},
        {{"folders", "add"}, {"single quotes are left out", "254"}},
        {{"folders", "delete"}, {"recycled or hidden"}},
        {{"perms", "show"}, {"\"effective\"", "inherited 8, full 9", "--login"}},
        {{"perms", "set"}, {"none, list, read, editmemo, edit, full or inherited", "--login"}},
        {{"perms", "inherit"}, {"every user"}},
        {{"perms", "revoke"}, {"--login"}},
        {{"perms", "report"},
         {"folder_id, path", "user_id, login, name, group, effective and from_id", "RFC 4180", "CR LF", "UTF-8",
          "--output", "replaced whole", "--login"}},
    };
    for (const auto& [words, says] : helps) {
        // --help is appended after the command words.
        const RunResult r = RunAdmin(words + QStringList{"--help"}, env);
        EXPECT_EQ(r.code, 0);
        // Each help starts with the usage line of exactly that command.
        EXPECT_TRUE(r.out.startsWith("Usage: paperwell-admin " + words.join(' '))) << qPrintable(r.out);
        for (const QString& text : says)
            EXPECT_TRUE(r.out.contains(text)) << qPrintable(words.join(' ')) << ": " << qPrintable(text);
    }
    // The overall help lists the perms set and perms report synopses and the --login option.
    const RunResult overview = RunAdmin({"--help"}, env);
    EXPECT_TRUE(overview.out.contains("\n  perms set --user ID --folder ID LEVEL")) << qPrintable(overview.out);
    EXPECT_TRUE(overview.out.contains("\n  perms report --user ID|--folder ID [--format csv|html] [--output FILE]"))
        << qPrintable(overview.out);
    EXPECT_TRUE(overview.out.contains("--login NAME")) << qPrintable(overview.out);
}

} // namespace
