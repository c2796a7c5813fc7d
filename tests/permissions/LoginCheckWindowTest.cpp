// The check of logins in its window, on the real engines: what the user manager's command lists for a database whose
// logins are out of order, what Repair mends on the server with the question about the logins without a user answered
// either way, a database in order, a file (which has no logins), and the window in Chinese under the dark skin.
#include "common/DarkSkin.h"
#include "common/DbTestEnv.h"
#include "common/FormsFile.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "permissions/ui/pas_PersonManager.h"
#include "schema/DBCreate.h"
#include "security/SecurityFunc.h"
#include "users/UserCommands.h"
#include "users/UserFunc.h"
#include "users/ui/pas_LoginCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

const QString LanguageDir = QStringLiteral(QPW_SOURCE_DIR "/resources/Language/");

// Runs the action on the next modal dialog of the kind as soon as it is up.
template <typename Dialog> void onModal(std::function<void(Dialog&)> act) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, poll] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(0, *poll);
}

QTreeWidget* findingsList(const QWidget& window) { return window.findChild<QTreeWidget*>("tvFindings"); }
QPushButton* repairButton(const QWidget& window) { return window.findChild<QPushButton*>("btnRepair"); }
QString summary(const QWidget& window) { return window.findChild<QLabel*>("qt_lblSummary")->text(); }
QString detail(const QWidget& window) { return window.findChild<QLabel*>("qt_lblDetail")->text(); }

// The list's lines, their columns joined by "|".
QStringList shownRows(const QWidget& window) {
    QStringList rows;
    const QTreeWidget* list = findingsList(window);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList columns;
        for (int column = 0; column < list->columnCount(); ++column)
            columns.append(list->topLevelItem(i)->text(column));
        rows.append(columns.join(u'|'));
    }
    return rows;
}

// The widgets of the window that are too small to show what they hold whole: a button or a one-line label narrower
// or lower than its text needs, a wrapped label lower than its lines, a column header narrower than its title.
QStringList clippedParts(const QWidget& window) {
    QStringList clipped;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        bool cut = false;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->wordWrap())
            cut = label->heightForWidth(label->width()) > label->height();
        else if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w))
            cut = w->width() < w->sizeHint().width() || w->height() < w->sizeHint().height();
        if (cut)
            clipped.append(w->objectName());
    }
    const QHeaderView* header = findingsList(window)->header();
    for (int column = 0; column < header->count(); ++column)
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            clipped.append(QStringLiteral("column %1").arg(column));
    return clipped;
}

class LoginCheckWindowTest : public DbTestEnv {
protected:
    void SetUp() override {
        DbTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseTestTexts({{"LoginKindSharedRole", "<shared>"},
                      {"LoginKindMissing", "<missing>"},
                      {"LoginKindForeign", "<foreign>"},
                      {"LoginKindNoDefaultRole", "<no default>"},
                      {"LoginKindWithoutUser", "<no user>"},
                      {"LoginActionFound", "found"},
                      {"LoginActionRepaired", "repaired"},
                      {"LoginActionDropped", "dropped"},
                      {"LoginActionKept", "kept"},
                      {"LoginActionLeft", "left"},
                      {"LoginsInOrder", "<in order>"},
                      {"LoginsOutOfOrder", "<out of order>"},
                      {"LoginsRepairDone", "<repair done>"},
                      {"SQLiteHasNoLogins", "<no logins>"}});
        SetMainFormReady(true);
        c = openDatabase();
        MsgRecorder quiet;
        ASSERT_TRUE(CreateProductDatabase(*c).done());
        FSuffix = QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF + 0x1000000, 16).right(6);
    }
    void TearDown() override {
        manager.reset();
        if (c && isMariaDB() && !FAccounts.isEmpty()) {
            QStringList drops;
            for (const QString& account : FAccounts)
                drops.append("DROP USER IF EXISTS '" + account + "'@'%'");
            MariaDbAdmin(drops);
        }
        c.reset();
        SetLanguageStrs({});
        SetMainFormReady(false);
        DbTestEnv::TearDown();
    }

    // A login of this test: MariaDB accounts are server-wide, and tests run in parallel against one server.
    QString login(const QString& base) {
        const QString name = base + FSuffix;
        FAccounts.append(name);
        return name;
    }
    void addUserRow(qint32 id, const QString& loginName, const QString& name) {
        ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(?,?,?,1)", false,
                    {id, loginName, name});
    }
    QString quotedRole() const { return '`' + DatabaseRoleName(*c) + '`'; }
    bool accountExists(const QString& account) {
        return !MariaDbColumn("select User from mysql.user where binary User=? and Host='%'", {account}).isEmpty();
    }
    // The tables of the test's database on which the shared role of earlier builds holds rights.
    QStringList sharedRoleTables() {
        return MariaDbColumn("select Table_name from mysql.tables_priv where binary User=? and Db=?",
                             {RoleName(), c->DBInfo.DBName});
    }

    // One finding of each kind: Ann's login is missing; Bob's account holds the database's role, not as its default;
    // Carl's account is another's (it lacks the role); the orphan's account holds the role and has no user; the
    // shared role of earlier builds still holds a right on the database. Dora, made as the console makes a user, is
    // in order.
    void plantFindings() {
        ann = login("lcann");
        bob = login("lcbob");
        carl = login("lccarl");
        orphan = login("lcorph");
        const QString dora = login("lcdora");
        addUserRow(1, ann, "Ann");
        addUserRow(2, bob, "Bob");
        addUserRow(3, carl, "Carl");
        MariaDbAdmin({"GRANT " + quotedRole() + " TO '" + bob + "'@'%' IDENTIFIED BY 'pw'",
                      "GRANT " + quotedRole() + " TO '" + orphan + "'@'%' IDENTIFIED BY 'pw'",
                      "CREATE USER '" + carl + "'@'%' IDENTIFIED BY 'pw'", "CREATE ROLE `" + RoleName() + "`",
                      "GRANT SELECT ON `" + c->DBInfo.DBName + "`.`czy` TO `" + RoleName() + "`"});
        TNewUser user{dora, "Dora", "pw", "pw", 1, true};
        ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    }
    // The lines of the planted findings: what was done with the shared role and the default role, with the missing and
    // the foreign login, and with the login without a user.
    QStringList plantedRows(const QString& mended, const QString& left, const QString& withoutUser) const {
        return {"<shared>|" + RoleName() + "||" + mended, "<missing>|" + ann + "|Ann (1)|" + left,
                "<no default>|" + bob + "|Bob (2)|" + mended, "<foreign>|" + carl + "|Carl (3)|" + left,
                "<no user>|" + orphan + "||" + withoutUser};
    }

    void openManager() {
        manager = std::make_unique<TFrmPersonManager>(c, TPersonManagerSettings{});
        manager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
        QTRY_VERIFY(manager->folderTree().size() > 0);
    }
    QAction* action(const char* name) const { return manager->findChild<QAction*>(name); }

    TConnInfoPtr c;
    std::unique_ptr<TFrmPersonManager> manager;
    QString ann, bob, carl, orphan;

private:
    QString FSuffix;
    QStringList FAccounts;
};

// The user list's command lists one line per finding, users by name before the logins without a user; the pane below
// tells what the selected line means.
TEST_P(LoginCheckWindowTest, TheUserListsCommandListsWhatIsOutOfOrder) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    plantFindings();
    MsgRecorder boxes;
    openManager();
    QStringList rows;
    QStringList details;
    bool repairOffered = false;
    QString said;
    onModal<TFrmLoginCheck>([&](TFrmLoginCheck& dialog) {
        rows = shownRows(dialog);
        repairOffered = repairButton(dialog)->isEnabled();
        said = summary(dialog);
        QTreeWidget* list = findingsList(dialog);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            list->setCurrentItem(list->topLevelItem(i));
            details.append(detail(dialog));
            EXPECT_EQ(details.last(), list->topLevelItem(i)->toolTip(0)) << i;
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
    action("pmCheckLogins")->trigger();
    EXPECT_EQ(rows, plantedRows("found", "found", "found"));
    EXPECT_TRUE(repairOffered);
    EXPECT_EQ(said, "<out of order>");
    ASSERT_EQ(details.size(), rows.size());
    for (int i = 1; i < rows.size(); ++i) // each names its login; the first names the role
        EXPECT_TRUE(details[i].contains(rows[i].section(u'|', 1, 1))) << qPrintable(details[i]);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join(" | "));
    EXPECT_TRUE(accountExists(orphan)); // the check alone changes nothing
}

// Repair mends the role and the default role at once and asks before it drops the logins without a user: No keeps
// the orphan, which the next Repair offers again; Yes drops it. Missing and foreign logins are left.
TEST_P(LoginCheckWindowTest, RepairAsksBeforeDroppingTheLoginsWithoutAUser) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    plantFindings();
    EXPECT_NE(RunAs(dbInfo(), bob, "pw"), ""); // Bob does not reach the database
    MsgRecorder boxes;
    TFrmLoginCheck dialog(*c);
    ASSERT_TRUE(dialog.Check());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    boxes.answerNext(MsgAnswer::Cancel);
    QTest::mouseClick(repairButton(dialog), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1) << qPrintable(boxes.texts().join(" | "));
    const MsgRequest question = boxes.boxes()[0];
    EXPECT_EQ(question.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(question.defaultButton, MsgAnswer::Cancel);
    EXPECT_TRUE(question.text.contains(orphan)) << qPrintable(question.text);
    EXPECT_FALSE(question.text.contains(carl)) << qPrintable(question.text);
    EXPECT_EQ(shownRows(dialog), plantedRows("repaired", "left", "kept"));
    EXPECT_EQ(summary(dialog), "<repair done>");
    EXPECT_TRUE(accountExists(orphan));
    EXPECT_EQ(RunAs(dbInfo(), bob, "pw"), ""); // the default role takes Bob to the database
    EXPECT_TRUE(sharedRoleTables().isEmpty());
    EXPECT_TRUE(accountExists(carl));
    EXPECT_TRUE(MariaDbColumn("select Role from mysql.roles_mapping where binary User=?", {carl}).isEmpty());
    EXPECT_TRUE(repairButton(dialog)->isEnabled()); // the kept orphan can still go

    boxes.answerNext(MsgAnswer::Ok);
    QTest::mouseClick(repairButton(dialog), Qt::LeftButton);
    EXPECT_EQ(boxes.boxes().size(), 2) << qPrintable(boxes.texts().join(" | "));
    EXPECT_EQ(shownRows(dialog),
              (QStringList{"<missing>|" + ann + "|Ann (1)|left", "<foreign>|" + carl + "|Carl (3)|left",
                           "<no user>|" + orphan + "||dropped"}));
    EXPECT_FALSE(accountExists(orphan));
    EXPECT_TRUE(accountExists(carl));
    EXPECT_FALSE(repairButton(dialog)->isEnabled()); // what is left is not the repair's to mend
}

TEST_P(LoginCheckWindowTest, ADatabaseInOrderSaysSoAndOffersNoRepair) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    TNewUser user{login("lcok"), "Eve", "pw", "pw", 1, true};
    ASSERT_EQ(AddUserCommand(*c, user).Outcome, TUserOutcome::Done);
    MsgRecorder boxes;
    TFrmLoginCheck dialog(*c);
    ASSERT_TRUE(dialog.Check());
    EXPECT_TRUE(shownRows(dialog).isEmpty());
    EXPECT_EQ(summary(dialog), "<in order>");
    EXPECT_TRUE(detail(dialog).isEmpty());
    EXPECT_FALSE(repairButton(dialog)->isEnabled());
    EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join(" | "));
}

// The login commands sit together in the user list's menu; a file has no logins, so none of them is offered there,
// and the check itself refuses a file with its reason.
TEST_P(LoginCheckWindowTest, TheLoginCommandsAreOfferedOnlyOnAServer) {
    openManager();
    const QList<QAction*> menu = manager->findChild<QMenu*>("pmUsers")->actions();
    EXPECT_EQ(menu.indexOf(action("pmCheckLogins")), menu.indexOf(action("pmDeleteLogin")) + 1);
    for (const char* name : {"pmChangePassword", "pmRecreateLogin", "pmDeleteLogin", "pmCheckLogins"})
        EXPECT_EQ(action(name)->isEnabled(), isMariaDB()) << name;
    for (const char* name : {"pmAddUser", "pmEditUser", "pmRefresh"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    if (isMariaDB())
        return;
    MsgRecorder boxes;
    TFrmLoginCheck dialog(*c);
    EXPECT_FALSE(dialog.Check());
    EXPECT_EQ(boxes.texts(), QStringList{"<no logins>"});
    EXPECT_EQ(summary(dialog), "<no logins>");
    EXPECT_FALSE(repairButton(dialog)->isEnabled());
}

// In Chinese under the dark skin every caption and line of the window shows whole, and the list stays readable.
TEST_P(LoginCheckWindowTest, InChineseUnderTheDarkSkinNothingIsCut) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no logins";
    plantFindings();
    LoadLanguageStrings(LanguageDir + "SimplifiedChinese.dlg", "Language");
    const FormsFileScope chinese(LanguageDir + "SimplifiedChinese.ini");
    const DarkSkinScope skin;
    TFrmLoginCheck dialog(*c);
    ASSERT_TRUE(dialog.Check());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(u"检查登录名"));
    EXPECT_EQ(repairButton(dialog)->text(), QString::fromUtf16(u"修复(&R)"));
    EXPECT_EQ(findingsList(dialog)->headerItem()->text(3), QString::fromUtf16(u"处理结果"));
    const QStringList rows = shownRows(dialog);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].startsWith(QString::fromUtf16(u"共用角色|"))) << qPrintable(rows[0]);
    EXPECT_TRUE(rows[4].endsWith(QString::fromUtf16(u"|已发现"))) << qPrintable(rows[4]);
    EXPECT_TRUE(detail(dialog).contains(QString::fromUtf16(u"共用的角色"))) << qPrintable(detail(dialog));
    EXPECT_EQ(clippedParts(dialog), QStringList());

    const QImage shown = dialog.grab().toImage();
    QTreeWidget* list = findingsList(dialog);
    const QRect line = list->visualItemRect(list->topLevelItem(1));
    EXPECT_GT(StrongestContrast(shown, QRect(list->viewport()->mapTo(&dialog, line.topLeft()), line.size())), 120);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginCheckWindowTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB),
                         EngineName);

} // namespace
