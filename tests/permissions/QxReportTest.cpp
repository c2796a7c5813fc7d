// The effective-permissions report on SQLite and MariaDB: the rows for one user and for one folder, the levels the
// user manager and perms show see, names that would break CSV or HTML, and the caller's tree left as it was, also
// when a read fails part way.
#include "permissions/QxReport.h"
#include "FolderFixture.h"
#include "common/CutBackend.h"
#include "common/MsgRecorder.h"
#include "permissions/FolderFunc.h"
#include "permissions/QxFunc.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

namespace {

using L = TQXLevel;

// The records of a CSV text as RFC 4180 reads them. Every record must end in CR LF; a bare CR, LF or quote outside
// a quoted field is a failure of the test.
QList<QStringList> ParseCsv(const QString& text) {
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch != u'"')
                field += ch;
            else if (text.mid(i + 1, 1) == "\"")
                field += text[++i];
            else
                quoted = false;
        } else if (ch == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (ch == u',') {
            fields.append(field);
            field.clear();
            wasQuoted = false;
        } else if (text.mid(i, 2) == "\r\n") {
            fields.append(field);
            records.append(fields);
            fields.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (ch == u'\r' || ch == u'\n' || ch == u'"' || wasQuoted) {
            ADD_FAILURE() << "unexpected character at " << i << " of: " << text.toStdString();
            return records;
        } else {
            field += ch;
        }
    }
    EXPECT_TRUE(fields.isEmpty() && field.isEmpty() && !quoted) << "the last record does not end in CR LF";
    return records;
}

// What an HTML page shows: its title, its heading and the texts of its table's rows (headers first). A failure of
// the test when the page is not well formed or brings a script, a link or anything from elsewhere.
struct ShownPage {
    QString title, heading;
    QList<QStringList> rows;
};
ShownPage ReadPage(const QString& html) {
    ShownPage page;
    QXmlStreamReader xml(html);
    QString* text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            EXPECT_TRUE(QStringList({"html", "head", "meta", "title", "style", "body", "h1", "table", "thead", "tbody",
                                     "tr", "th", "td"})
                            .contains(name))
                << name.toStdString();
            for (const QXmlStreamAttribute& attribute : xml.attributes())
                EXPECT_EQ(attribute.name().toString(), "charset") << "on " << name.toStdString();
            if (name == "tr")
                page.rows.append(QStringList());
            if (name == "th" || name == "td")
                text = &page.rows.last().emplace_back();
            else if (name == "title")
                text = &page.title;
            else if (name == "h1")
                text = &page.heading;
        } else if (xml.isEndElement()) {
            text = nullptr;
        } else if (xml.isCharacters() && text) {
            *text += xml.text();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\"/>"));
    EXPECT_FALSE(html.contains("http", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("url(", Qt::CaseInsensitive));
    return page;
}

class QxReportTest : public QxReportTestEnv {
protected:
    void addUser(qint32 id, const QString& login, const QString& name, qint32 unit = 1) {
        exec("insert into czy(userid,unitid,loginname,username) values(?,?,?,?)", {id, unit, login, name});
    }
    TQxReport userReport(qint32 user) { return makeReport(TQxReportKind::User, user); }
    TQxReport folderReport(qint32 folder) { return makeReport(TQxReportKind::Folder, folder); }

    // Every node's own level and changed mark, in the tree's order.
    QStringList treeLevels() {
        QStringList out;
        tree.forEach([&out](TFolderNode* n) {
            out.append(
                QString("%1=%2%3").arg(n->Data.DBID).arg(QxLevelName(n->Data.Qx), n->Data.QxModified ? "*" : ""));
        });
        return out;
    }
};

// The row of the report whose first column is the id.
QStringList RowOf(const TQxReport& report, qint32 id) {
    for (const QStringList& row : report.Rows)
        if (row.value(0) == QString::number(id))
            return row;
    ADD_FAILURE() << "no row for " << id;
    return {};
}

TEST_P(QxReportTest, OneUserAcrossAllFoldersInTheTreesOrder) {
    const TQxReport ann = userReport(1);
    EXPECT_EQ(ann.Title, "Effective permissions of Ann (login ann)");
    EXPECT_EQ(QxReportCsv(ann), "folder_id,path,own,effective,from_id\r\n"
                                "0,Library,read,read,0\r\n"
                                "22,Library/Alpha,edit,edit,22\r\n"
                                "23,Library/Alpha/Child,inherited,edit,22\r\n"
                                "21,Library/beta,none,none,21\r\n"
                                "27,Library/beta/Empty,full,full,27\r\n"
                                "26,Library/beta/Holder,none,none,26\r\n"
                                "19,Drafts,none,none,19\r\n"
                                "20,Bin,none,none,20\r\n");
    EXPECT_EQ(QxReportCsv(userReport(2)), "folder_id,path,own,effective,from_id\r\n"
                                          "0,Library,none,none,0\r\n"
                                          "22,Library/Alpha,read,read,22\r\n"
                                          "23,Library/Alpha/Child,inherited,read,22\r\n"
                                          "21,Library/beta,none,none,21\r\n"
                                          "27,Library/beta/Empty,list,list,27\r\n"
                                          "26,Library/beta/Holder,none,none,26\r\n"
                                          "19,Drafts,none,none,19\r\n"
                                          "20,Bin,none,none,20\r\n");
}

TEST_P(QxReportTest, OneFolderAcrossAllUsersByName) {
    addUser(3, "al", "Aaron", 7); // a group that does not exist: no group name
    const TQxReport child = folderReport(23);
    EXPECT_EQ(child.Title, "Effective permissions on the folder Library/Alpha/Child");
    EXPECT_EQ(QxReportCsv(child), "user_id,login,name,group,effective,from_id\r\n"
                                  "3,al,Aaron,,none,22\r\n"
                                  "1,ann,Ann,Staff,edit,22\r\n"
                                  "2,bob,Bob,Staff,read,22\r\n");
    EXPECT_EQ(QxReportCsv(folderReport(27)), "user_id,login,name,group,effective,from_id\r\n"
                                             "3,al,Aaron,,none,27\r\n"
                                             "1,ann,Ann,Staff,full,27\r\n"
                                             "2,bob,Bob,Staff,list,27\r\n");
}

// Levels pass down a chain of inheriting folders to the nearest folder with its own; a folder whose every ancestor
// inherits has nothing to inherit from and names itself.
TEST_P(QxReportTest, InheritanceSeveralLevelsDeepAndFoldersWithNothingAbove) {
    addFolder(30, 23, "Deep1");
    addFolder(31, 30, "Deep2");
    addFolder(32, 31, "Deep3");
    addFolder(33, 32, "Deep4");
    addFolder(40, 20, "Orphan");
    addFolder(41, 40, "Orphan child");
    for (const int folder : {30, 31, 33, 20, 40, 41})
        addQx(-1, folder, 8);
    addQx(1, 32, 1); // ann lists Deep3; bob has nothing there
    reload();

    const TQxReport ann = userReport(1);
    EXPECT_EQ(RowOf(ann, 31), QStringList({"31", "Library/Alpha/Child/Deep1/Deep2", "inherited", "edit", "22"}));
    EXPECT_EQ(RowOf(ann, 32), QStringList({"32", "Library/Alpha/Child/Deep1/Deep2/Deep3", "list", "list", "32"}));
    EXPECT_EQ(RowOf(ann, 33),
              QStringList({"33", "Library/Alpha/Child/Deep1/Deep2/Deep3/Deep4", "inherited", "list", "32"}));
    EXPECT_EQ(RowOf(ann, 20), QStringList({"20", "Bin", "inherited", "inherited", "20"}));
    EXPECT_EQ(RowOf(ann, 41), QStringList({"41", "Bin/Orphan/Orphan child", "inherited", "inherited", "41"}));
    EXPECT_EQ(RowOf(userReport(2), 33),
              QStringList({"33", "Library/Alpha/Child/Deep1/Deep2/Deep3/Deep4", "inherited", "none", "32"}));

    EXPECT_EQ(folderReport(31).Rows, (QList<QStringList>{{"1", "ann", "Ann", "Staff", "edit", "22"},
                                                         {"2", "bob", "Bob", "Staff", "read", "22"}}));
    EXPECT_EQ(folderReport(33).Rows, (QList<QStringList>{{"1", "ann", "Ann", "Staff", "list", "32"},
                                                         {"2", "bob", "Bob", "Staff", "none", "32"}}));
    EXPECT_EQ(folderReport(41).Rows, (QList<QStringList>{{"1", "ann", "Ann", "Staff", "inherited", "41"},
                                                         {"2", "bob", "Bob", "Staff", "inherited", "41"}}));
}

// What perms show gives for a user on a folder: a fresh tree with the user's levels, as the user manager loads them.
struct Shown {
    QString own, effective, from;
};
QHash<qint32, Shown> PermsShow(TConnInfo& c, qint32 user) {
    TFolderTree fresh;
    LoadFolderTree(c, fresh, nullptr, nullptr);
    LoadUserQx(c, user, fresh);
    QHash<qint32, Shown> shown;
    fresh.forEach([&shown](TFolderNode* node) {
        const TFolderQx qx = FolderQx(node);
        shown.insert(node->Data.DBID, {QxLevelName(qx.Own), QxLevelName(qx.Effective), QString::number(qx.From)});
    });
    return shown;
}

// On random trees and rows, with everything another program may leave (own rows beside a marker, two rows of one
// user on one folder, stored values that are no level, markers under a user's id), both reports give for every user
// and folder exactly what perms show gives.
TEST_P(QxReportTest, EveryUserOnEveryFolderAsPermsShowsIt) {
    addUser(3, "cy", "Cy");
    addUser(4, "dee", "Dee", 2);
    QRandomGenerator random(20261214);
    QList<qint32> folders = {0, 21, 22, 23, 26, 27, 19, 20};
    for (qint32 id = 50; id < 90; ++id) {
        addFolder(id, folders[random.bounded(int(folders.size()))], QString("F%1").arg(id));
        folders.append(id);
    }
    const int storedValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 12};
    for (const qint32 folder : folders) {
        const int draw = random.bounded(10);
        if (draw < 4)
            addQx(draw == 0 ? 3 : -1, folder, 8);
        if (draw >= 3)
            for (qint32 user = 1; user <= 4; ++user)
                if (random.bounded(3) == 0)
                    addQx(user, folder, storedValues[random.bounded(int(std::size(storedValues)))]);
    }
    addQx(-1, 22, 8); // beside ann's and bob's own rows: the order of the rows decides
    addQx(1, 22, 2);  // ann twice, on a folder below which many others lie
    reload();

    QHash<qint32, QHash<qint32, Shown>> shown;
    for (qint32 user = 1; user <= 4; ++user)
        shown.insert(user, PermsShow(*c, user));
    for (qint32 user = 1; user <= 4; ++user) {
        const TQxReport report = userReport(user);
        ASSERT_EQ(report.Rows.size(), tree.size());
        for (const QStringList& row : report.Rows) {
            const Shown& s = shown[user][row[0].toInt()];
            EXPECT_EQ(row.mid(2), QStringList({s.own, s.effective, s.from}))
                << "user " << user << ", folder " << row[0].toStdString();
        }
    }
    for (const qint32 folder : folders) {
        if (!tree.find(folder))
            continue;
        const TQxReport report = folderReport(folder);
        ASSERT_EQ(report.Rows.size(), 4);
        for (const QStringList& row : report.Rows) {
            const Shown& s = shown[row[0].toInt()][folder];
            EXPECT_EQ(row.mid(4), QStringList({s.effective, s.from}))
                << "user " << row[0].toStdString() << ", folder " << folder;
        }
    }
}

// Names are data: in CSV a field with a comma, a quote or a line break is quoted and reads back as it was, "/" in a
// name stays in the path; in HTML every text is escaped, so that a name never becomes markup.
TEST_P(QxReportTest, HostileNamesReadBackAsStoredInCsvAndHtml) {
    const QStringList names = {
        "a,b", "say \"hi\"", "two\nlines", "x/y", "<script>alert('x')</script>", QString::fromUtf8("财务部 & 合同")};
    qint32 id = 30;
    for (const QString& name : names)
        addFolder(id++, 21, name);
    exec("update czy set username=?, loginname=? where userid=2", {"B,\"o\"<b>&\n", "bob<i>"});
    exec("update dw set unit=? where unitid=1", {QString::fromUtf8("R&D, \"Ops\" 部")});
    reload();

    for (const TQxReport& report : {userReport(1), folderReport(21)}) {
        SCOPED_TRACE(report.Title.toStdString());
        EXPECT_EQ(ParseCsv(QxReportCsv(report)), QList<QStringList>{QxReportColumns(report.Kind)} + report.Rows);
        const ShownPage page = ReadPage(QxReportHtml(report));
        EXPECT_EQ(page.title, report.Title);
        EXPECT_EQ(page.heading, report.Title);
        EXPECT_EQ(page.rows, QList<QStringList>{QxReportHeaders(report.Kind)} + report.Rows);
    }
    const TQxReport ann = userReport(1);
    QStringList paths;
    for (const QStringList& row : ann.Rows)
        paths.append(row[1]);
    for (const QString& name : names)
        EXPECT_TRUE(paths.contains("Library/beta/" + name)) << name.toStdString();
    const QString csv = QxReportCsv(ann);
    EXPECT_TRUE(csv.contains("\r\n30,\"Library/beta/a,b\",none,none,30\r\n")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("\r\n31,\"Library/beta/say \"\"hi\"\"\",none,none,31\r\n"));
    EXPECT_TRUE(csv.contains("\r\n32,\"Library/beta/two\nlines\",none,none,32\r\n"));
    EXPECT_TRUE(csv.contains("\r\n33,Library/beta/x/y,none,none,33\r\n"));
    const QString html = QxReportHtml(folderReport(21));
    EXPECT_TRUE(html.contains("<td>B,&quot;o&quot;&lt;b&gt;&amp;\n</td><td>"));
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains("<i>"));
    EXPECT_FALSE(QxReportHtml(ann).contains("<script"));
}

// The report loads other levels into the caller's tree and gives them back: the own levels and changed marks of
// unsaved edits stay, whichever report ran.
TEST_P(QxReportTest, TheTreeKeepsItsLevelsAndChangedMarks) {
    addQx(1, 23, 2); // beside the marker: the folder report on 23 loads ann's levels whole
    ResetTreeQx(tree);
    LoadUserQx(*c, 2, tree);
    SetNodeQx(tree.find(21), L::QxEdit);
    SetNodeQx(tree.find(27), L::QxInherited);
    SetNodeQxOnly(tree.find(26), L::Qx6);
    const QStringList edited = treeLevels();
    ASSERT_TRUE(edited.contains("21=edit*"));
    const std::pair<TQxReportKind, qint32> reports[] = {
        {TQxReportKind::User, 1}, {TQxReportKind::Folder, 23}, {TQxReportKind::Folder, 26}, {TQxReportKind::User, 2}};
    for (const auto& [kind, id] : reports) {
        makeReport(kind, id);
        EXPECT_EQ(treeLevels(), edited);
    }
}

// A read that fails at any point of a report lets the error through and leaves the tree as it was.
TEST_P(QxReportTest, AReadThatFailsAtAnyPointLeavesTheTreeAsItWas) {
    addQx(1, 23, 2); // the folder report on 23 loads ann's levels whole
    auto cut = std::make_shared<TCut>();
    const TCutScope scope(cut);
    TConnInfoPtr failing = openDatabase(true);
    ResetTreeQx(tree);
    LoadUserQx(*c, 2, tree);
    SetNodeQx(tree.find(22), L::QxFull);
    const QStringList edited = treeLevels();
    const std::pair<TQxReportKind, qint32> reports[] = {{TQxReportKind::User, 1}, {TQxReportKind::Folder, 23}};
    for (const auto& [kind, id] : reports) {
        cut->callsLeft = -1;
        cut->callsMade = 0;
        ASSERT_TRUE(MakeQxReport(*failing, tree, kind, id).done());
        const int calls = cut->callsMade;
        ASSERT_GE(calls, kind == TQxReportKind::User ? 2 : 6);
        for (int at = 0; at < calls; ++at) {
            SCOPED_TRACE(at);
            cut->callsLeft = at;
            EXPECT_THROW(MakeQxReport(*failing, tree, kind, id), EDatabaseError);
            EXPECT_EQ(treeLevels(), edited);
        }
    }
    cut->callsLeft = -1;
    failing->Close();
    RemoveConnInfo(failing);
}

// A user that does not exist and a folder that the tree does not show are refused (an error) before the tree is
// touched; the report shows nothing itself.
TEST_P(QxReportTest, AnUnknownUserOrAFolderNotShownIsRefused) {
    SetNodeQx(tree.find(22), L::QxFull);
    const QStringList edited = treeLevels();
    const std::tuple<TQxReportKind, qint32, QString> refusals[] = {
        {TQxReportKind::User, 9, "The database has no user with the id 9."},
        {TQxReportKind::Folder, 25,
         "The folder tree shows no folder with the id 25: there is none, or it or a folder "
         "above it is hidden."},
        {TQxReportKind::Folder, 999,
         "The folder tree shows no folder with the id 999: there is none, or it or a "
         "folder above it is hidden."}};
    for (const auto& [kind, id, says] : refusals) {
        MsgRecorder boxes;
        const TCommandResultWith<TQxReport> refused = MakeQxReport(*c, tree, kind, id);
        EXPECT_EQ(refused.Status, TCommandResult::Refused);
        EXPECT_EQ(refused.texts(), QStringList{says});
        ASSERT_EQ(refused.Messages.size(), 1);
        EXPECT_EQ(refused.Messages[0].Kind, TMessageKind::Error);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        EXPECT_EQ(treeLevels(), edited);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, QxReportTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

// The CSV of texts that need no quotes, need quotes, or are empty, field by field.
struct CsvFieldCase {
    const char* name;
    QString text;
    QString field;
};

class QxReportCsvFieldTest : public ::testing::TestWithParam<CsvFieldCase> {};

TEST_P(QxReportCsvFieldTest, AFieldIsQuotedExactlyWhenItMustBe) {
    TQxReport report;
    report.Kind = TQxReportKind::User;
    report.Rows = {{"1", GetParam().text, "none", "none", "1"}};
    EXPECT_EQ(QxReportCsv(report),
              "folder_id,path,own,effective,from_id\r\n1," + GetParam().field + ",none,none,1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, QxReportCsvFieldTest,
    ::testing::Values(CsvFieldCase{"Plain", "Library/Alpha", "Library/Alpha"}, CsvFieldCase{"Empty", "", ""},
                      CsvFieldCase{"Blanks", " a b ", " a b "}, CsvFieldCase{"Comma", "a,b", "\"a,b\""},
                      CsvFieldCase{"Quote", "a\"b", "\"a\"\"b\""}, CsvFieldCase{"OnlyQuotes", "\"\"", "\"\"\"\"\"\""},
                      CsvFieldCase{"LineFeed", "a\nb", "\"a\nb\""}, CsvFieldCase{"CarriageReturn", "a\rb", "\"a\rb\""},
                      CsvFieldCase{"Semicolon", "a;b", "a;b"}, CsvFieldCase{"Apostrophe", "O'Brien", "O'Brien"},
                      CsvFieldCase{"Chinese", QString::fromUtf8("财务部"), QString::fromUtf8("财务部")}),
    [](const ::testing::TestParamInfo<CsvFieldCase>& info) { return std::string(info.param.name); });

} // namespace
