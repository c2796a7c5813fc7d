// The folder and permission commands that the user manager and the command line share, on the real engines: their
// refusals, what they store, and that a write which fails part way leaves nothing of itself behind. The commands
// show nothing themselves: their results carry what the windows show and the command line prints.
#include "permissions/FolderCommands.h"
#include "FolderFixture.h"
#include "common/CutBackend.h"
#include "common/DbTestEnv.h"
#include "common/FolderFixture.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "permissions/FolderFunc.h"

namespace {

// The messages as their keys, so that a box shows which message it is and what was filled in.
const std::pair<const char*, const char*> MessageKeys[] = {
    {"CreateFolderFail", "<CreateFolderFail>"},
    {"SaveTitleToDatabaseFailed", "<SaveTitleToDatabaseFailed>"},
    {"DeleteRoot", "<DeleteRoot>"},
    {"FolderNotEmpty", "<FolderNotEmpty>"},
    {"DeleteAssure", "<DeleteAssure %s>"},
    {"ErrorDeleting", "<ErrorDeleting>"},
    {"SaveToDatabaseFailed", "<SaveToDatabaseFailed>"},
    {"RevokeUserQx", "<RevokeUserQx %s>"},
    {"RevokeUserQxError", "<RevokeUserQxError %s>"},
    {"FolderNameEmpty", "<FolderNameEmpty>"},
    {"FolderNotShown", "<FolderNotShown %d>"},
    {"NoSuchUser", "<NoSuchUser %d>"},
    {"TopFolderNoInherit", "<TopFolderNoInherit>"},
    {"SavingQxFailed", "<SavingQxFailed %s>"},
};

class FolderCommandsTest : public FolderTestEnv {
protected:
    void SetUp() override {
        FolderTestEnv::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QList<TLanguageStr> strs;
        for (const auto& [key, text] : MessageKeys)
            strs.append({key, QString(key).toLower(), text});
        SetLanguageStrs(strs);
        WriteFolderFixture(*c);
        reload();
    }
    void TearDown() override {
        SetLanguageStrs({});
        FolderTestEnv::TearDown();
    }

    void restoreFixture() { RestoreFolderFixture(*c); }
    void resetQx() { RestoreFixtureQx(*c); }
    void reload() { LoadFolderTree(*c, tree, nullptr, nullptr); }

    QStringList snapshot() { return FolderRows(*c); }
    QStringList rowsOf(int folder) { return QxRowsOf(*c, folder); }
    // Every permission row, as "qx user:folder:level".
    QStringList qxRows() {
        QStringList rows = FolderRows(*c);
        rows.removeIf([](const QString& row) { return !row.startsWith("qx "); });
        return rows;
    }
    // The permission rows of every other folder.
    QStringList rowsOutside(int folder) {
        QStringList rows = qxRows();
        rows.removeIf([folder](const QString& row) { return row.contains(QString(":%1:").arg(folder)); });
        return rows;
    }
    QString nameOf(int folder) {
        TMyQuery q(*c->Conn);
        OpenSQLText(q, "select foldername from folders where folderid=?", false, {folder});
        return q.eof() ? QString() : q.asString("foldername");
    }

    TFolderTree tree;
};

struct Said {
    TMessageKind kind;
    QString text;
};

// The command was refused with this message and no other, and showed no box of its own.
void ExpectRefused(const TCommandResult& result, const MsgRecorder& boxes, const Said& said) {
    EXPECT_EQ(result.Status, TCommandResult::Refused);
    ASSERT_EQ(result.Messages.size(), 1) << qPrintable(result.texts().join(" | "));
    EXPECT_EQ(result.Messages[0].Kind, said.kind);
    EXPECT_EQ(result.Messages[0].Text, said.text);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join(" | "));
}

// Done without a word.
void ExpectDoneQuietly(const TCommandResult& result) {
    EXPECT_EQ(result.Status, TCommandResult::Done);
    EXPECT_TRUE(result.Messages.isEmpty()) << qPrintable(result.texts().join(" | "));
}

constexpr TMessageKind Notice = TMessageKind::Notice;
constexpr TMessageKind Warning = TMessageKind::Warning;
constexpr TMessageKind Error = TMessageKind::Error;

struct DeleteRefusal {
    const char* label;
    qint32 folder;
    Said said;
};

// The root and the system folders stay; so does a folder that any row names as its place, although the tree shows
// it empty; a folder that the tree does not show cannot be reached. No question is asked before a refusal.
TEST_P(FolderCommandsTest, DeletingRefusesSystemFoldersFoldersThatHoldAnythingAndFoldersNotShown) {
    const DeleteRefusal refusals[] = {
        {"Root", 0, {Notice, "<DeleteRoot>"}},
        {"SystemFolder20", 20, {Notice, "<DeleteRoot>"}},
        {"RecycledDocument", 26, {Notice, "<FolderNotEmpty>"}},
        {"OnlyAHiddenChild", 23, {Notice, "<FolderNotEmpty>"}},
        {"HiddenSystemFolder", 18, {Error, "<FolderNotShown 18>"}},
        {"HiddenFolder", 24, {Error, "<FolderNotShown 24>"}},
        {"BelowAHiddenFolder", 25, {Error, "<FolderNotShown 25>"}},
        {"Missing", 999, {Error, "<FolderNotShown 999>"}},
    };
    ASSERT_EQ(tree.find(23)->childCount(), 0);
    const QStringList before = snapshot();
    for (const DeleteRefusal& r : refusals) {
        SCOPED_TRACE(r.label);
        MsgRecorder boxes;
        bool asked = false;
        ExpectRefused(DeleteFolderCommand(*c, tree, r.folder, [&asked](const QString&) { return asked = true; }), boxes,
                      r.said);
        EXPECT_FALSE(asked);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_TRUE(tree.find(0) && tree.find(20) && tree.find(23) && tree.find(26));
}

// The question names the folder; declined, nothing happens; confirmed, the folder goes with its permission rows only.
TEST_P(FolderCommandsTest, DeletingAnEmptyFolderAsksThenTakesItsPermissionsWithIt) {
    MsgRecorder boxes;
    QStringList questions;
    bool answer = false;
    const auto confirm = [&](const QString& question) {
        questions.append(question);
        return answer;
    };
    const QStringList before = snapshot();
    const TCommandResult declined = DeleteFolderCommand(*c, tree, 27, confirm);
    EXPECT_EQ(declined.Status, TCommandResult::Cancelled);
    EXPECT_TRUE(declined.Messages.isEmpty());
    EXPECT_EQ(questions, QStringList{"<DeleteAssure Empty>"});
    EXPECT_EQ(snapshot(), before);
    ASSERT_TRUE(tree.find(27));

    answer = true;
    ExpectDoneQuietly(DeleteFolderCommand(*c, tree, 27, confirm));
    EXPECT_EQ(nameOf(27), "");
    EXPECT_EQ(rowsOf(27), QStringList());
    EXPECT_EQ(rowsOf(22), (QStringList{"1:4", "2:2"}));
    EXPECT_EQ(tree.find(27), nullptr);
    EXPECT_EQ(tree.find(21)->childCount(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A new folder gets the next id, the level below its parent and, where the database keeps permissions, the marker;
// its node inherits below the parent. A parent that the tree does not show is refused before anything is written.
TEST_P(FolderCommandsTest, AddingPlacesTheFolderBelowItsShownParent) {
    MsgRecorder boxes;
    const QStringList before = snapshot();
    for (const qint32 parent : {24, 25, 999}) {
        SCOPED_TRACE(parent);
        const TCommandResultWith<TFolderNode*> refused = AddFolderCommand(*c, tree, parent, "New");
        EXPECT_EQ(refused.Value, nullptr);
        ExpectRefused(refused, boxes, {Error, QString("<FolderNotShown %1>").arg(parent)});
        EXPECT_EQ(snapshot(), before);
    }

    const TCommandResultWith<TFolderNode*> added = AddFolderCommand(*c, tree, 23, "New");
    ExpectDoneQuietly(added);
    TFolderNode* node = added.Value;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Data.DBID, 28);
    EXPECT_EQ(node->parent(), tree.find(23));
    EXPECT_EQ(node->Data.Title, "New");
    EXPECT_EQ(node->Data.Qx, TQXLevel::QxInherited);
    EXPECT_TRUE(snapshot().contains("folder 28|23|3|New|1|90")) << qPrintable(snapshot().join(", "));
    EXPECT_EQ(rowsOf(28), c->DBInfo.keepsPermissions() ? QStringList{"-1:8"} : QStringList());

    reload();
    ASSERT_TRUE(tree.find(28));
    EXPECT_EQ(tree.find(28)->parent(), tree.find(23));
    EXPECT_EQ(AddFolderCommand(*c, tree, 19, "Under a system folder").Value->Data.DBID, 29);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// A rename keeps the name as typed, trimmed; a blank one is refused and the old name stays.
TEST_P(FolderCommandsTest, RenamingTrimsTheNameAndRefusesABlankOne) {
    MsgRecorder boxes;
    ExpectDoneQuietly(RenameFolderCommand(*c, tree, 27, "  Renamed \t"));
    EXPECT_EQ(nameOf(27), "Renamed");
    EXPECT_EQ(tree.find(27)->Data.Title, "Renamed");

    const QStringList before = snapshot();
    ExpectRefused(RenameFolderCommand(*c, tree, 27, " \t "), boxes, {Warning, "<FolderNameEmpty>"});
    EXPECT_EQ(tree.find(27)->Data.Title, "Renamed");
    ExpectRefused(RenameFolderCommand(*c, tree, 24, "Seen"), boxes, {Error, "<FolderNotShown 24>"});
    EXPECT_EQ(snapshot(), before);
}

struct HostileName {
    const char* label;
    QString typed;
    QString added;   // a new folder's name is made a valid title: quotes go, characters of no file name become blanks
    QString renamed; // a rename keeps the text, trimmed and cut to 255 characters
};

// Names are data: whatever they hold, they are stored as the rules make them, never as part of a statement, and the
// tree shows what is stored.
TEST_P(FolderCommandsTest, HostileNamesAreStoredAsTheRulesMakeThem) {
    const QString long300 = QString(120, u'a') + "'" + QString(179, u'文');
    const HostileName names[] = {
        {"Quotes", "O'Brien's \"team\"", "OBriens  team", "O'Brien's \"team\""},
        {"Statement", "x'); drop table folders; --", "x); drop table folders; --", "x'); drop table folders; --"},
        {"Chinese", QString::fromUtf8("财务部 '一'"), QString::fromUtf8("财务部 一"), QString::fromUtf8("财务部 '一'")},
        {"Long300", long300, QString(120, u'a') + QString(133, u'文'), QString(120, u'a') + "'" + QString(134, u'文')},
    };
    MsgRecorder boxes;
    for (const HostileName& n : names) {
        SCOPED_TRACE(n.label);
        TFolderNode* node = AddFolderCommand(*c, tree, 21, n.typed).Value;
        ASSERT_NE(node, nullptr);
        const qint32 id = node->Data.DBID;
        EXPECT_EQ(node->Data.Title, n.added);
        EXPECT_EQ(nameOf(id), n.added);
        ExpectDoneQuietly(RenameFolderCommand(*c, tree, id, n.typed));
        EXPECT_EQ(tree.find(id)->Data.Title, n.renamed);
        reload();
        EXPECT_EQ(tree.find(id)->Data.Title, n.renamed);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join(" | "));
    EXPECT_EQ(nameOf(21), "beta");
}

struct LevelCase {
    const char* label;
    int user, folder;
    TQXLevel level;
    QStringList rows; // the folder's rows afterwards
};

// The statements that the user manager's Save runs for one changed folder, with their consequences for the other
// users; every other folder keeps its rows.
TEST_P(FolderCommandsTest, SettingALevelSavesWhatTheUserManagerWould) {
    const LevelCase cases[] = {
        {"NewOwnLevel", 1, 21, TQXLevel::QxRead, {"1:2"}},
        {"ChangedOwnLevel", 1, 22, TQXLevel::QxFull, {"1:9", "2:2"}},
        {"InheritedReplacesEveryUsersRows", 1, 27, TQXLevel::QxInherited, {"-1:8"}},
        {"OwnLevelEndsTheInheritanceForAll", 2, 23, TQXLevel::QxList, {"2:1"}},
        {"TheInheritedLevelAsOwnIsSaved", 1, 23, TQXLevel::QxEdit, {"1:4"}},
        {"NoneRemovesTheMarker", 1, 23, TQXLevel::QxNone, {}},
        {"NoneRemovesTheUsersRow", 1, 27, TQXLevel::QxNone, {"2:1"}},
        {"EditMemo", 2, 26, TQXLevel::QxEditMemo, {"2:3"}},
    };
    MsgRecorder boxes;
    for (const LevelCase& k : cases) {
        SCOPED_TRACE(k.label);
        resetQx();
        reload();
        const QStringList others = rowsOutside(k.folder);
        ExpectDoneQuietly(SetUserQxCommand(*c, tree, k.user, k.folder, k.level));
        EXPECT_EQ(rowsOf(k.folder), k.rows);
        EXPECT_EQ(tree.find(k.folder)->Data.Qx, k.level);
        EXPECT_EQ(rowsOutside(k.folder), others);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join(" | "));
}

struct SetRefusal {
    const char* label;
    int user, folder;
    TQXLevel level;
    Said said;
};

// A level for a user that does not exist, on a folder that the tree does not show, or inherited where there is no
// parent, is refused before anything is written.
TEST_P(FolderCommandsTest, SettingALevelRefusesUnknownUsersFoldersNotShownAndTopLevelInheritance) {
    const SetRefusal refusals[] = {
        {"NoSuchUser", 99, 21, TQXLevel::QxRead, {Error, "<NoSuchUser 99>"}},
        {"HiddenFolder", 1, 24, TQXLevel::QxRead, {Error, "<FolderNotShown 24>"}},
        {"RootInherits", 1, 0, TQXLevel::QxInherited, {Notice, "<TopFolderNoInherit>"}},
        {"SystemFolderInherits", 1, 19, TQXLevel::QxInherited, {Notice, "<TopFolderNoInherit>"}},
    };
    const QStringList before = snapshot();
    for (const SetRefusal& r : refusals) {
        SCOPED_TRACE(r.label);
        MsgRecorder boxes;
        ExpectRefused(SetUserQxCommand(*c, tree, r.user, r.folder, r.level), boxes, r.said);
        EXPECT_EQ(snapshot(), before);
    }
    ExpectDoneQuietly(SetUserQxCommand(*c, tree, 1, 19, TQXLevel::QxFull)); // an own level is fine there
    EXPECT_EQ(rowsOf(19), QStringList{"1:9"});
}

// Inheriting replaces every user's rows of the folder by the marker; the top level has nothing to inherit from.
TEST_P(FolderCommandsTest, InheritingReplacesTheFoldersRowsByTheMarker) {
    const QStringList before = snapshot();
    for (const qint32 top : {0, 20}) {
        MsgRecorder boxes;
        ExpectRefused(InheritFolderCommand(*c, tree, top), boxes, {Notice, "<TopFolderNoInherit>"});
    }
    MsgRecorder boxes;
    ExpectRefused(InheritFolderCommand(*c, tree, 25), boxes, {Error, "<FolderNotShown 25>"});
    EXPECT_EQ(snapshot(), before);

    ExpectDoneQuietly(InheritFolderCommand(*c, tree, 22));
    EXPECT_EQ(rowsOf(22), QStringList{"-1:8"});
    EXPECT_EQ(tree.find(22)->Data.Qx, TQXLevel::QxInherited);
    EXPECT_EQ(rowsOf(27), (QStringList{"1:9", "2:1"}));
}

// Revoking asks with the user's name, then takes the user's rows and nothing else: the markers stay.
TEST_P(FolderCommandsTest, RevokingTakesTheUsersRowsAndLeavesTheMarkers) {
    MsgRecorder boxes;
    QStringList questions;
    const QStringList before = snapshot();
    const TCommandResult declined = RevokeUserQxCommand(*c, 1, [&questions](const QString& q) {
        questions.append(q);
        return false;
    });
    EXPECT_EQ(declined.Status, TCommandResult::Cancelled);
    EXPECT_TRUE(declined.Messages.isEmpty());
    EXPECT_EQ(questions, QStringList{"<RevokeUserQx Ann>"});
    EXPECT_EQ(snapshot(), before);
    ExpectRefused(RevokeUserQxCommand(*c, 99), boxes, {Error, "<NoSuchUser 99>"});

    ExpectDoneQuietly(RevokeUserQxCommand(*c, 1, [](const QString&) { return true; }));
    EXPECT_EQ(qxRows(), (QStringList{"qx -1:23:8", "qx 2:22:2", "qx 2:27:1"}));
}

// A command that fails part way, on a connection that fails as its cut says.
struct FailingWrite {
    const char* label;
    QString failOn; // the statement that the engine refuses
    std::function<TCommandResult(TConnInfo&, TFolderTree&)> run;
    QString says;             // the start of the error's text
    bool needsMarker = false; // the statement runs only where the database keeps permissions
};

const FailingWrite FailingWrites[] = {
    {"AddFolderMarker", "insert into qx",
     [](TConnInfo& c, TFolderTree& t) { return TCommandResult(AddFolderCommand(c, t, 21, "New")); },
     "<CreateFolderFail>", true},
    {"AddFolderRow", "insert into folders",
     [](TConnInfo& c, TFolderTree& t) { return TCommandResult(AddFolderCommand(c, t, 21, "New")); },
     "<CreateFolderFail>"},
    {"RenameFolder", "update folders",
     [](TConnInfo& c, TFolderTree& t) { return RenameFolderCommand(c, t, 27, "Other"); },
     "<SaveTitleToDatabaseFailed>\r\n\r\n"},
    {"DeleteFolderPermissions", "delete from qx",
     [](TConnInfo& c, TFolderTree& t) { return DeleteFolderCommand(c, t, 27); }, "<ErrorDeleting>\r\n\r\n"},
    {"SetInheritedMarker", "insert into qx",
     [](TConnInfo& c, TFolderTree& t) { return SetUserQxCommand(c, t, 1, 22, TQXLevel::QxInherited); },
     "<SaveToDatabaseFailed>"},
    {"SetOwnLevelOnAnInheritingFolder", "insert into qx",
     [](TConnInfo& c, TFolderTree& t) { return SetUserQxCommand(c, t, 1, 23, TQXLevel::QxRead); },
     "<SaveToDatabaseFailed>"},
    {"InheritFolder", "insert into qx", [](TConnInfo& c, TFolderTree& t) { return InheritFolderCommand(c, t, 27); },
     "<SaveToDatabaseFailed>"},
    {"RevokeUser", "delete  from qx", [](TConnInfo& c, TFolderTree&) { return RevokeUserQxCommand(c, 1); },
     "<RevokeUserQxError ann>\r\n"},
    {"SaveFolderList", "insert into qx",
     [](TConnInfo& c, TFolderTree&) {
         return SaveFolderQxCommand(c, 22, false, {{2, "Bob", TQXLevel::QxFull}, {1, "Ann", TQXLevel::QxNone}});
     },
     "<SavingQxFailed "},
    {"SaveFolderInheriting", "insert into qx",
     [](TConnInfo& c, TFolderTree&) {
         return SaveFolderQxCommand(c, 27, true, {{1, "Ann", TQXLevel::QxRead}});
     },
     "<SavingQxFailed "},
};

// Runs the write on a connection of its own that fails as armed once the tree is loaded: at the statements that
// contain failOn, or at every call after the first cutAt (below zero: never). A read that fails fails the command as
// well; the write has then not begun. Returns the command's result and the calls it made.
std::pair<TCommandResult, int> RunFailing(const FailingWrite& w, const std::function<TConnInfoPtr()>& open,
                                          TFolderTree& tree, const QString& failOn, int cutAt = -1) {
    auto cut = std::make_shared<TCut>();
    TCutScope scope(cut);
    TConnInfoPtr failing = open();
    LoadFolderTree(*failing, tree, nullptr, nullptr);
    cut->failOn = failOn;
    cut->callsLeft = cutAt;
    cut->callsMade = 0;
    const TCommandResult result = w.run(*failing, tree);
    // Closing a session that a cut left inside its transaction lets the engine drop what the session holds.
    failing->Close();
    RemoveConnInfo(failing);
    return {result, cut->callsMade};
}

// A statement that the engine refuses undoes the statements before it: the database is as before, the failure is
// said with the engine's message (in the text, or apart as the box's details where the window shows it so), and the
// tree keeps the folders as they were.
TEST_P(FolderCommandsTest, AStatementThatFailsUndoesTheWholeWrite) {
    const QStringList before = snapshot();
    const auto open = [this] { return openDatabase(true); };
    for (const FailingWrite& w : FailingWrites) {
        SCOPED_TRACE(w.label);
        if (w.needsMarker && !c->DBInfo.keepsPermissions())
            continue;
        TFolderTree failingTree;
        MsgRecorder boxes;
        const TCommandResult result = RunFailing(w, open, failingTree, w.failOn).first;
        EXPECT_EQ(result.Status, TCommandResult::Failed);
        EXPECT_TRUE(boxes.boxes().isEmpty());
        ASSERT_EQ(result.Messages.size(), 1);
        const TCommandMessage& error = result.Messages[0];
        EXPECT_EQ(error.Kind, TMessageKind::Error);
        EXPECT_TRUE(error.Text.startsWith(w.says)) << qPrintable(error.Text);
        EXPECT_TRUE(result.EngineMessage.contains("the engine refused: " + w.failOn))
            << qPrintable(result.EngineMessage);
        EXPECT_TRUE((error.Text + error.Details).contains(result.EngineMessage)) << qPrintable(error.Text);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(failingTree.size(), tree.size());
        ASSERT_NE(failingTree.find(27), nullptr);
        EXPECT_EQ(failingTree.find(27)->Data.Title, "Empty");
    }
}

// A connection lost at any call of a write, the commit too, leaves nothing of the write once the engine has dropped
// the lost session.
TEST_P(FolderCommandsTest, AConnectionLostAtAnyPointLeavesNothingOfTheWrite) {
    const QStringList before = snapshot();
    const auto open = [this] { return openDatabase(true); };
    for (const FailingWrite& w : FailingWrites) {
        SCOPED_TRACE(w.label);
        TFolderTree wholeTree;
        const std::pair<TCommandResult, int> whole = RunFailing(w, open, wholeTree, QString());
        ASSERT_TRUE(whole.first.done());
        ASSERT_NE(snapshot(), before);
        for (int cutAt = 0; cutAt < whole.second; ++cutAt) {
            SCOPED_TRACE("cut after " + std::to_string(cutAt) + " of " + std::to_string(whole.second) + " calls");
            restoreFixture();
            TFolderTree lostTree;
            EXPECT_FALSE(RunFailing(w, open, lostTree, QString(), cutAt).first.done());
            EXPECT_EQ(snapshot(), before);
        }
        restoreFixture();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FolderCommandsTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
