// The upgrade of old product databases: which steps run, what is refused, and what a run leaves on each engine.
#include "schema/DBUpgrade.h"
#include "i18n/LanStr.h"
#include "schema/OldDatabases.h"
#include "support/Compression.h"
#include "support/Progress.h"
#include "support/StrFunc.h"

#include "common/CutBackend.h"
#include "common/DatabaseSnapshot.h"
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "security/SecurityFunc.h"
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <ctime>

namespace {

TDBVersion version(const char* text) {
    TDBVersion v = 0;
    EXPECT_TRUE(TextToVersion(QString::fromLatin1(text), v)) << text;
    return v;
}

// ---------------------------------------------------------------------------------------------------------------
// The plan

struct PlanCase {
    const char* name;
    TDBVersion from;
    TUpgradeResult result;
    const char* first; // the first step that runs; nullptr when none
    int steps;
};

class UpgradePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(UpgradePlanTest, RunsEveryLaterStepInOrder) {
    const PlanCase& p = GetParam();
    const TUpgradePlan plan = UpgradePlan(p.from);
    EXPECT_EQ(plan.Result, p.result);
    ASSERT_EQ(plan.Steps.size(), p.steps);
    if (p.first) {
        EXPECT_EQ(plan.Steps.first(), p.first);
        EXPECT_EQ(plan.Steps, UpgradeStepVersions().mid(UpgradeStepVersions().size() - p.steps));
        EXPECT_EQ(plan.Steps.last(), CurrentDBVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradePlanTest,
                         ::testing::Values(PlanCase{"Unreadable", 0, TUpgradeResult::NotAvailable, nullptr, 0},
                                           PlanCase{"V4_69", 46900, TUpgradeResult::NotAvailable, nullptr, 0},
                                           PlanCase{"V4_7", 47000, TUpgradeResult::Done, "4.8", 34},
                                           PlanCase{"V4_8", 48000, TUpgradeResult::Done, "4.86", 33},
                                           PlanCase{"V7_3", 73000, TUpgradeResult::Done, "7.33", 16},
                                           // "8.3" is greater than "8.22": fixed-point decimals, not texts.
                                           PlanCase{"V8_22", 82200, TUpgradeResult::Done, "8.3", 5},
                                           PlanCase{"V8_01", 80100, TUpgradeResult::Done, "8.02", 11},
                                           PlanCase{"Between8_03And8_06", 80400, TUpgradeResult::Done, "8.06", 9},
                                           PlanCase{"V10_0", 100000, TUpgradeResult::Done, "10.2", 1},
                                           PlanCase{"V10_2", 102000, TUpgradeResult::NotNecessary, nullptr, 0},
                                           PlanCase{"V10_3", 103000, TUpgradeResult::NotNecessary, nullptr, 0},
                                           PlanCase{"PlainMarkReadAs100", 1000000, TUpgradeResult::NotNecessary,
                                                    nullptr, 0}),
                         [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(UpgradeSteps, AreTheThirtyFourVersionsInAscendingOrder) {
    const QStringList& steps = UpgradeStepVersions();
    ASSERT_EQ(steps.size(), 34);
    EXPECT_EQ(steps.first(), "4.8");
    EXPECT_EQ(steps.last(), CurrentDBVersion);
    for (qsizetype i = 1; i < steps.size(); ++i)
        EXPECT_LT(version(steps[i - 1].toLatin1()), version(steps[i].toLatin1())) << steps[i].toStdString();
}

using UpgradeTextTest = PoolTestEnv;

// A failure up to step 7.3 is followed by the database's message at once, from 7.33 on on a line of its own.
TEST_F(UpgradeTextTest, AFailureNamesTheStepAndEndsWithTheDatabasesMessage) {
    TUpgradeOutcome o;
    o.Result = TUpgradeResult::Failed;
    o.Message = "the engine's words";
    o.FailedStep = "7.3";
    EXPECT_EQ(UpgradeOutcomeText(o), EnglishLanText("DBUpdateFail").replace("%s", "7.3") + "the engine's words");
    o.FailedStep = "7.33";
    EXPECT_EQ(UpgradeOutcomeText(o), EnglishLanText("DBUpdateFail").replace("%s", "7.33") + "\r\nthe engine's words");
    // The step committed and only the role after it failed: the step is done, and the text says so.
    o.FailedStep = "6.5";
    o.StepCommitted = true;
    const QString done = UpgradeOutcomeText(o);
    EXPECT_EQ(done, FormatText(EnglishLanText("DBUpdateStepDoneRoleFail"), {"6.5", "the engine's words"}));
    EXPECT_FALSE(done.contains(EnglishLanText("DBUpdateFail").replace("%s", "6.5")));
    o.StepCommitted = false;
    o.FailedStep.clear();
    EXPECT_EQ(UpgradeOutcomeText(o), "the engine's words");
    o.Result = TUpgradeResult::Done;
    EXPECT_EQ(UpgradeOutcomeText(o), EnglishLanText("DBUpdateSuccess"));
}

// ---------------------------------------------------------------------------------------------------------------
// Refusals: nothing is changed

struct RefusalCase {
    const char* name;
    const char* mark; // the text written as the version mark
    bool enciphered;  // written through UpdateDBVer, as the product writes it
    TUpgradeResult result;
};

class UpgradeRefusalTest : public DbTestEnv {};

TEST_P(UpgradeRefusalTest, AVersionOutsideTheStepsChangesNothing) {
    const RefusalCase cases[] = {
        {"4.69", "4.69", true, TUpgradeResult::NotAvailable},
        {"unreadable", "abc", true, TUpgradeResult::NotAvailable},
        {"current", "10.2", true, TUpgradeResult::NotNecessary},
        {"plain mark read as 100", "9.1", false, TUpgradeResult::NotNecessary},
    };
    TConnInfoPtr c = openDatabase();
    ASSERT_TRUE(CreateProductDatabase(*c).done());
    for (const RefusalCase& r : cases) {
        SCOPED_TRACE(r.name);
        if (r.enciphered)
            UpdateDBVer(*c, r.mark);
        else
            ExecSQLText(*c, "update folders set folderauthor=? where folderid=0", false, {r.mark});
        const TDatabaseSnapshot before = TakeSnapshot(*c);
        const TUpgradeOutcome outcome = RunUpgrade(*c, nullptr, {.BackupConfirmed = true});
        EXPECT_EQ(outcome.Result, r.result);
        EXPECT_TRUE(outcome.Steps.isEmpty());
        EXPECT_TRUE(outcome.BackupFile.isEmpty());
        EXPECT_EQ(TakeSnapshot(*c), before);
        EXPECT_EQ(
            UpgradeOutcomeText(outcome),
            EnglishLanText(r.result == TUpgradeResult::NotAvailable ? "DBUpdateNotAvaible" : "DBUpdateNotNecessary"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeRefusalTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

// ---------------------------------------------------------------------------------------------------------------
// Old databases upgraded

class UpgradeTest : public DbTestEnv {
protected:
    void TearDown() override {
        FreeDBPool();
        for (const QString& database : FOtherDatabases)
            MariaDbAdmin({"DROP DATABASE IF EXISTS " + database});
        DbTestEnv::TearDown();
    }

    // The test's database, opened on a connection of its own without the console's lookups (an old database may
    // lack the tables they read).
    TConnInfoPtr open() { return open(dbInfo()); }
    TConnInfoPtr open(TDBInfo d) {
        TConnInfoPtr c = AddConnInfo(d, true);
        QString error;
        EXPECT_TRUE(OpenDB(c, d, {.RecordHistory = true, .SkipLookups = true, .MustExist = false}, error))
            << error.toStdString();
        return c;
    }

    // The copy made before the first step is the database as it was.
    void expectCopyHolds(const QString& file, const char* mark, const TDatabaseSnapshot& before) {
        TDBInfo copy = dbInfo();
        copy.DBName = file;
        TConnInfoPtr old = open(copy);
        EXPECT_EQ(GetDBVer(*old), version(mark));
        EXPECT_TRUE(TakeSnapshot(*old) == before);
    }

    // The test's database empty again.
    void startAfresh() {
        FreeDBPool();
        InitDBPool();
        if (isMariaDB()) {
            MariaDbAdmin({"DROP DATABASE " + dbInfo().DBName, "CREATE DATABASE " + dbInfo().DBName});
        } else {
            QFile::remove(dbInfo().DBName);
            QFile::remove(dbInfo().DBName + "-journal");
        }
    }

    TConnInfoPtr makeOld(const QString& version, const TOldDbRows& rows = SmallOldDatabase()) {
        startAfresh();
        TConnInfoPtr c = open();
        try {
            MakeOldDatabase(*c, version, rows);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "the " << version.toStdString() << " database: " << e.message().toStdString();
        }
        return c;
    }

    // The layout that creation gives a new database on the test's engine.
    TDatabaseSnapshot freshLayout() {
        TDBInfo d = dbInfo();
        if (isMariaDB()) {
            d.DBName = QStringLiteral("qpw_fresh_%1").arg(QRandomGenerator::global()->generate());
            FOtherDatabases.append(d.DBName);
            MariaDbAdmin({"CREATE DATABASE " + d.DBName});
        } else {
            d.DBName = path("fresh.qpw");
        }
        TConnInfoPtr c = open(d);
        const TCommandResult created = CreateProductDatabase(*c);
        EXPECT_TRUE(created.done()) << created.texts().join(" | ").toStdString();
        return TakeSnapshot(*c, false);
    }

    static TUpgradeOutcome upgrade(TConnInfo& c, const TUpgradeOptions& options = {}) {
        TUpgradeOptions o = options;
        o.BackupConfirmed = true;
        return RunUpgrade(c, nullptr, o);
    }

    // An upgrade of the test's database on a connection of its own whose engine refuses the statements that contain
    // the text; the connection is closed afterwards.
    TUpgradeOutcome upgradeRefusing(const QString& text) {
        auto cut = std::make_shared<TCut>();
        cut->failOn = text;
        return upgradeThrough(cut);
    }
    // The same, the statements that contain the text running out of memory.
    TUpgradeOutcome upgradeExhausting(const QString& text) {
        auto cut = std::make_shared<TCut>();
        cut->exhaustOn = text;
        return upgradeThrough(cut);
    }
    TUpgradeOutcome upgradeThrough(const std::shared_ptr<TCut>& cut) {
        FreeDBPool();
        InitDBPool();
        TCutScope scope(cut);
        TConnInfoPtr c = open();
        const TUpgradeOutcome outcome = upgrade(*c);
        c->Close();
        return outcome;
    }

    QStringList FOtherDatabases;
};

std::string describe(const TUpgradeOutcome& o) {
    return QStringLiteral("result %1, step %2: %3").arg(int(o.Result)).arg(o.FailedStep, o.Message).toStdString();
}

// What an upgraded database keeps of its history, as the steps leave it: some columns stay null-able or keep an
// older type, and the indexes are those the steps made.
QStringList expectedLayoutDifferences(bool sqliteFile) {
    QStringList d = {
        "attachment index attachmentfileidindex: (fileid) | ",
        "attachment.createddate: int not null | int",
        "attachment.createdtime: int not null | int",
        "attachment.filename: str(255) not null | str(100) not null",
        "attachment.folderid: int not null default 0 | int",
        "attachment.isfolder: smallint not null default 0 | smallint",
        "attachment.updateddate: int not null | int",
        "attachment.updatedtime: int not null | int",
        "dmemo index dmemocreateddate:  | (createddate)",
        "dmemo index dmemoupdateddate:  | (updateddate)",
        "dmemo index pk_dmemo:  | (fileid,memoid)",
        "dmemo index xmemocreateddate: (createddate) | ",
        "dmemo index xmemoupdateddate: (updateddate) | ",
        "dmemo key: fileid,memoid | ",
        "dmemo.createddate: int not null | int",
        "dmemo.createdtime: int not null | int",
        "dmemo.fileid: int not null | int",
        "dmemo.updateddate: int not null | int",
        "dmemo.updatedtime: int not null | int",
        "documents.acc: int not null | int",
        "documents.createddate: int not null | int",
        "documents.createdtime: int not null | int",
        "documents.dguid: str(18) not null | str(18)",
        "documents.imageid: int not null | int",
        "documents.recycled: smallint not null | int not null",
        "documents.updateddate: int not null | int",
        "documents.updatedtime: int not null | int",
        "documents.viewcount: int not null | int",
        "folders index foldersflevel:  | (flevel)",
        "folders.createddate: int not null | int",
        "folders.createdtime: int not null | int",
        "folders.recycled: smallint not null | int not null",
        "folders.updateddate: int not null | int",
        "folders.updatedtime: int not null | int",
    };
    // The single-user file keeps the keywords' older length (10.2); SQLite does not hold texts to it anyway.
    if (sqliteFile)
        d += QStringList{"attachment.keywords: str(100) | str(40)", "documents.keywords: str(100) | str(40)",
                         "folders.keywords: str(100) | str(40)"};
    d.sort();
    return d;
}

TEST_P(UpgradeTest, FromEachOldVersionTheLayoutIsTheCurrentOneButForWhatTheStepsLeave) {
    const TDatabaseSnapshot fresh = freshLayout();
    for (const QString& version : OldDatabaseVersions()) {
        SCOPED_TRACE("from " + version.toStdString());
        TConnInfoPtr c = makeOld(version);
        const TUpgradeOutcome outcome = upgrade(*c);
        ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
        QStringList ran;
        for (const TStepRun& step : outcome.Steps)
            ran.append(step.Version);
        EXPECT_EQ(ran, UpgradePlan(outcome.From).Steps);
        EXPECT_EQ(VersionToText(GetDBVer(*c)), CurrentDBVersion);
        EXPECT_EQ(LayoutDifferences(fresh, TakeSnapshot(*c, false)), expectedLayoutDifferences(!isMariaDB()));
    }
}

// The rows of a table by their key ("fileid", or "fileid,memoid"), each as its columns (small letters) and values.
QMap<QString, QVariantMap> rowsByKey(TConnInfo& c, const QString& table, const QString& key) {
    const TDbResult r = c.Conn->exec("select * from " + table, {});
    QMap<QString, QVariantMap> rows;
    for (const QVariantList& values : r.Rows) {
        QVariantMap row;
        for (qsizetype i = 0; i < values.size(); ++i)
            row.insert(r.Columns[i].toLower(), values[i]);
        QStringList id;
        for (const QString& part : key.split(u','))
            id.append(row.value(part).toString());
        rows.insert(id.join(u','), row);
    }
    return rows;
}

TDBVersion versionOf(const QString& text) {
    TDBVersion v = 0;
    TextToVersion(text, v);
    return v;
}

void expectStamps(const QVariantMap& row, const QDateTime& created, const QDateTime& updated) {
    EXPECT_EQ(row.value("createddate").toInt(), IntegerDate(created));
    EXPECT_EQ(row.value("createdtime").toInt(), IntegerTime(created));
    EXPECT_EQ(row.value("updateddate").toInt(), IntegerDate(updated));
    EXPECT_EQ(row.value("updatedtime").toInt(), IntegerTime(updated));
}

void expectFolders(TConnInfo& c, const TOldDbRows& old, bool serverDatabase) {
    const QMap<QString, QVariantMap> folders = rowsByKey(c, "folders", "folderid");
    ASSERT_EQ(folders.size(), old.Folders.size());
    for (const TOldFolder& f : old.Folders) {
        SCOPED_TRACE("folder " + std::to_string(f.Id));
        const QVariantMap row = folders.value(QString::number(f.Id));
        const TFolderState state = FolderAt(old, f, CurrentDBVersion);
        EXPECT_EQ(row.value("fatherfolderid").toInt(), state.Parent);
        EXPECT_EQ(row.value("flevel").toInt(), *state.Level);
        EXPECT_EQ(row.value("foldertype").toInt(), *state.Kind);
        EXPECT_EQ(row.value("recycled").toInt(), *state.Recycled);
        EXPECT_EQ(row.value("iconid").toInt(), 0);
        expectStamps(row, f.Created, f.Modified);
        if (f.Id == 18) {
            EXPECT_EQ(row.value("foldername").toString(), SysFolderName(18));
            EXPECT_EQ(row.value("mindex").toInt(), 18);
            EXPECT_EQ(row.value("foldervisible").toInt(), serverDatabase ? 0 : 1);
        } else {
            EXPECT_EQ(row.value("foldername").toString(), f.Name);
        }
    }
}

void expectDocuments(TConnInfo& c, const TOldDbRows& old, TDBVersion from) {
    const QMap<QString, QVariantMap> documents = rowsByKey(c, "documents", "fileid");
    const QMap<QString, QVariantMap> contents = rowsByKey(c, "filecontent", "fileid");
    ASSERT_EQ(documents.size(), old.Documents.size());
    static const QRegularExpression keyForm("^[A-Z][0-9A-F]{17}$");
    QSet<QString> keys;
    for (const TOldDocument& d : old.Documents) {
        SCOPED_TRACE("document " + std::to_string(d.Id));
        const QVariantMap row = documents.value(QString::number(d.Id));
        EXPECT_EQ(row.value("folderid").toInt(), DocumentFolderAt(d, CurrentDBVersion));
        EXPECT_EQ(row.value("recycled").toInt(), d.Folder == 20 ? 1 : 0);
        EXPECT_EQ(row.value("acc").toInt(), AttachmentCount(old, d.Id));
        EXPECT_EQ(row.value("viewcount").toInt(), from >= versionOf("7.11") ? d.ViewCount : 0);
        EXPECT_EQ(row.value("filename").toString(), d.Name);
        expectStamps(row, d.Created, d.Modified);
        const QString key = row.value("dguid").toString();
        EXPECT_TRUE(keyForm.match(key).hasMatch()) << key.toStdString();
        keys.insert(key);
        // The size of kind 7 and of a document without content stays what its program stored.
        const std::optional<int> keptSize = from >= versionOf("8.03") ? d.FileSize : std::nullopt;
        const QVariant size = row.value("filesize");
        const std::optional<int> storedSize = size.isNull() ? std::nullopt : std::optional<int>(size.toInt());
        if (!d.Bytes) {
            EXPECT_FALSE(contents.contains(QString::number(d.Id)));
            EXPECT_EQ(storedSize, keptSize);
            continue;
        }
        const QByteArray stored = contents.value(QString::number(d.Id)).value("filecontent").toByteArray();
        if (d.Kind == 7)
            EXPECT_EQ(storedSize, keptSize);
        else
            EXPECT_EQ(row.value("filesize").toInt(), stored.size());
        if (d.Bytes->isEmpty()) {
            EXPECT_TRUE(stored.isEmpty());
            continue;
        }
        EXPECT_EQ(qiruncompressstostream(stored), *d.Bytes);
        // Rich texts are written again at level 6; other kinds are not touched.
        EXPECT_EQ(stored, qircompressstream(*d.Bytes, d.Kind == 0 ? 6 : 9));
    }
    EXPECT_EQ(keys.size(), old.Documents.size());
}

void expectAttachmentsAndMemos(TConnInfo& c, const TOldDbRows& old, TDBVersion from) {
    const QMap<QString, QVariantMap> attachments = rowsByKey(c, "attachment", "attachmentid");
    const QMap<QString, QVariantMap> contents = rowsByKey(c, "attachmentcontent", "attachmentid");
    ASSERT_EQ(attachments.size(), old.Attachments.size());
    ASSERT_EQ(contents.size(), old.Attachments.size());
    for (const TOldAttachment& a : old.Attachments) {
        SCOPED_TRACE("attachment " + std::to_string(a.Id));
        const QVariantMap row = attachments.value(QString::number(a.Id));
        EXPECT_EQ(row.value("fileid").toInt(), a.FileId);
        EXPECT_EQ(row.value("filename").toString(), a.Name);
        EXPECT_EQ(row.value("filesize").toInt(), a.Bytes.size());
        EXPECT_EQ(row.value("shortcut").toInt(), 0);
        EXPECT_EQ(row.value("isfolder").toInt(), 0);
        expectStamps(row, a.Modified, a.Modified);
        EXPECT_EQ(contents.value(QString::number(a.Id)).value("filecontent").toByteArray(), a.Bytes);
    }
    const QMap<QString, QVariantMap> memos = rowsByKey(c, "dmemo", "fileid,memoid");
    ASSERT_EQ(memos.size(), from >= versionOf("6.5") ? old.Memos.size() : 0);
    for (const TOldMemo& m : memos.isEmpty() ? QList<TOldMemo>() : old.Memos) {
        const QVariantMap row = memos.value(QStringLiteral("%1,%2").arg(m.FileId).arg(m.MemoId));
        EXPECT_EQ(row.value("xmemo").toByteArray(), m.Text);
        expectStamps(row, m.Created, m.Modified);
    }
}

void expectOtherTables(TConnInfo& c, const TOldDbRows& old, bool serverDatabase) {
    const QMap<QString, QVariantMap> permissions = rowsByKey(c, "qx", "userid,folderid");
    ASSERT_EQ(permissions.size(), old.Permissions.size());
    for (const TOldPermission& p : old.Permissions)
        EXPECT_EQ(permissions.value(QStringLiteral("%1,%2").arg(p.UserId).arg(p.FolderId)).value("qx").toInt(),
                  p.Level == 3 ? 4 : p.Level);
    // The old variables are gone; the two of every database are there as creation writes them.
    const QMap<QString, QVariantMap> variables = rowsByKey(c, "dbinfo", "id");
    ASSERT_EQ(variables.keys(), QStringList({"0", "1"}));
    EXPECT_EQ(variables["0"].value("vvalue").toString(), serverDatabase ? "1" : "0");
    EXPECT_EQ(variables["1"].value("vname").toString(), "MaxFileSize");
    EXPECT_EQ(rowsByKey(c, "bm_czlx", "czlxbm").size(), OperationTypes().size());
}

TEST_P(UpgradeTest, FromEachOldVersionEveryRowIsWhereTheStepsPutIt) {
    const TOldDbRows old = SmallOldDatabase();
    for (const QString& version : OldDatabaseVersions()) {
        SCOPED_TRACE("from " + version.toStdString());
        TConnInfoPtr c = makeOld(version, old);
        const TUpgradeOutcome outcome = upgrade(*c);
        ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
        expectFolders(*c, old, isMariaDB());
        expectDocuments(*c, old, outcome.From);
        expectAttachmentsAndMemos(*c, old, outcome.From);
        expectOtherTables(*c, old, isMariaDB());
    }
}

// The documents' keys are drawn anew by every run: two upgrades of the same database differ only there.
TDatabaseSnapshot withoutKeys(TDatabaseSnapshot s) {
    static const QRegularExpression key("dguid=[0-9A-Z]+");
    for (QString& row : s.Rows["documents"])
        row.replace(key, "dguid=*");
    s.Rows["documents"].sort();
    return s;
}

// Where a step is made to fail: after its first statement, after its middle one, and just before its commit (after
// the version mark).
QList<int> failurePoints(int statements) {
    QList<int> points{statements + 1, 1};
    if (statements / 2 > 1)
        points.append(statements / 2);
    return points;
}

// Every step fails in turn at several points, and each failure is followed by a run that resumes at the failed step
// (and fails at the next point). The last run reaches 10.2 with the rows and layout of an upgrade that never failed.
// On SQLite a failed step leaves nothing at all.
TEST_P(UpgradeTest, AStepThatFailsAnywhereIsCompletedByRunningAgainWithNothingLostOrDoubled) {
    const TOldDbRows old = SmallOldDatabase();
    TConnInfoPtr c = makeOld("4.7", old);
    const TUpgradeOutcome clean = upgrade(*c);
    ASSERT_EQ(clean.Result, TUpgradeResult::Done) << describe(clean);
    const TDatabaseSnapshot reference = withoutKeys(TakeSnapshot(*c));

    c = makeOld("4.7", old);
    QString committed = "4.7";
    for (const TStepRun& step : clean.Steps) {
        TDatabaseSnapshot before;
        for (const int point : failurePoints(step.Statements)) {
            SCOPED_TRACE(step.Version.toStdString() + " failing after statement " + std::to_string(point));
            const TUpgradeOutcome failed = upgrade(*c, {.FailInStep = step.Version, .FailAfterStatement = point});
            ASSERT_EQ(failed.Result, TUpgradeResult::Failed);
            ASSERT_EQ(failed.FailedStep, step.Version) << failed.Message.toStdString();
            EXPECT_FALSE(failed.StepCommitted);
            EXPECT_EQ(GetDBVer(*c), versionOf(committed));
            if (isMariaDB())
                continue;
            const TDatabaseSnapshot now = TakeSnapshot(*c);
            if (!before.Tables.isEmpty()) {
                EXPECT_TRUE(now == before) << LayoutDifferences(before, now).join("\n").toStdString()
                                           << RowDifferences(before, now).join("\n").toStdString();
            }
            before = now;
        }
        committed = step.Version;
    }
    const TUpgradeOutcome last = upgrade(*c);
    ASSERT_EQ(last.Result, TUpgradeResult::Done) << describe(last);
    const TDatabaseSnapshot resumed = withoutKeys(TakeSnapshot(*c));
    EXPECT_EQ(LayoutDifferences(reference, resumed), QStringList());
    EXPECT_EQ(RowDifferences(reference, resumed), QStringList());
}

// The old attachment tables go only once their rows are all copied: a row that cannot be copied fails the step, and
// the next run copies every row once.
TEST_P(UpgradeTest, ACopyOfTheAttachmentsThatFailsKeepsTheOldTables) {
    const TOldDbRows old = SmallOldDatabase();
    makeOld("4.7", old);
    const TUpgradeOutcome failed = upgradeRefusing("insert into attachmentcontent");
    ASSERT_EQ(failed.Result, TUpgradeResult::Failed);
    EXPECT_EQ(failed.FailedStep, "5.2");
    EXPECT_TRUE(failed.Message.contains("[Source Record 1, ID: ")) << failed.Message.toStdString();
    TConnInfoPtr c = open();
    EXPECT_EQ(GetDBVer(*c), versionOf("5.0"));
    EXPECT_EQ(rowsByKey(*c, "accessory", "attachmentid").size(), old.Attachments.size());
    EXPECT_EQ(rowsByKey(*c, "accessorycontent", "attachmentid").size(), old.Attachments.size());
    const TUpgradeOutcome again = upgrade(*c);
    ASSERT_EQ(again.Result, TUpgradeResult::Done) << describe(again);
    expectAttachmentsAndMemos(*c, old, versionOf("4.7"));
}

// A content that is not a compressed stream fails 5.0 with the document's id, and no content is written.
TEST_P(UpgradeTest, AContentThatCannotBeDecompressedFailsTheStepNamingTheDocument) {
    const TOldDbRows old = SmallOldDatabase();
    TConnInfoPtr c = makeOld("4.7", old);
    ExecSQLText(*c, "update filecontent set filecontent=? where fileid=102", false,
                {QByteArray("not a compressed stream")});
    const TDatabaseSnapshot before = TakeSnapshot(*c);
    const TUpgradeOutcome failed = upgrade(*c);
    ASSERT_EQ(failed.Result, TUpgradeResult::Failed);
    EXPECT_EQ(failed.FailedStep, "5.0");
    EXPECT_TRUE(failed.Message.startsWith("The content of document 102 cannot be decompressed: "))
        << failed.Message.toStdString();
    EXPECT_TRUE(UpgradeOutcomeText(failed).contains(failed.Message));
    EXPECT_EQ(GetDBVer(*c), versionOf("4.9"));
    const TDatabaseSnapshot after = TakeSnapshot(*c);
    EXPECT_EQ(after.Rows["filecontent"], before.Rows["filecontent"]);
}

// A value too large to hold ends its step as a refused statement does: the step is rolled back with a message, and
// the program goes on.
TEST_P(UpgradeTest, RunningOutOfMemoryFailsTheStepAndNotTheProgram) {
    makeOld("4.7");
    const TUpgradeOutcome failed = upgradeExhausting("update filecontent set filecontent");
    ASSERT_EQ(failed.Result, TUpgradeResult::Failed);
    EXPECT_EQ(failed.FailedStep, "5.0");
    EXPECT_FALSE(failed.Message.isEmpty());
    TConnInfoPtr c = open();
    EXPECT_EQ(GetDBVer(*c), versionOf("4.9"));
}

// SQLite makes a table again to drop a column: a column whose name is a word of the language, or holds a quote, comes
// through with its values.
TEST_P(UpgradeTest, ATableMadeAgainKeepsColumnsWhoseNamesNeedQuoting) {
    if (isMariaDB())
        GTEST_SKIP() << "the server drops a column in place";
    TConnInfoPtr c = makeOld("7.05");
    ExecSQLText(*c, R"(alter table folders add "group" int default 7)", false);
    ExecSQLText(*c, R"(alter table folders add "say ""so""" varchar(10))", false);
    ExecSQLText(*c, R"(update folders set "say ""so"""='said' where folderid=23)", false);
    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    const TDbResult r = c->Conn->exec(R"(select "group","say ""so""" from folders where folderid=23)", {});
    ASSERT_EQ(r.Rows.size(), 1);
    EXPECT_EQ(r.Rows.first(), QVariantList({7, "said"}));
}

// An SQLite file is copied beside itself before its first step, never over an earlier copy; the copy is the
// database as it was.
TEST_P(UpgradeTest, AnSQLiteFileIsCopiedBesideItselfBeforeTheFirstStep) {
    if (isMariaDB())
        GTEST_SKIP() << "a server database is backed up by its administrator";
    TConnInfoPtr c = makeOld("6.1");
    const TDatabaseSnapshot before = TakeSnapshot(*c);
    const QString first = dbInfo().DBName + ".before-6.1";
    WriteFile(first, "an earlier copy");
    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    EXPECT_EQ(outcome.BackupFile, first + "-2");
    EXPECT_EQ(ReadFile(first), "an earlier copy");
    expectCopyHolds(outcome.BackupFile, "6.1", before);
}

// A server database runs no step until its backup is confirmed.
TEST_P(UpgradeTest, AServerDatabaseWithoutAConfirmedBackupIsLeftAsItIs) {
    if (!isMariaDB())
        GTEST_SKIP() << "an SQLite file is copied instead";
    TConnInfoPtr c = makeOld("8.03");
    const TDatabaseSnapshot before = TakeSnapshot(*c);
    const TUpgradeOutcome outcome = RunUpgrade(*c, nullptr, {});
    EXPECT_EQ(outcome.Result, TUpgradeResult::BackupNotConfirmed);
    EXPECT_TRUE(outcome.Steps.isEmpty());
    EXPECT_TRUE(TakeSnapshot(*c) == before);
}

// What a progress window sees: a report for each step that the step table gives one, two for the keys of 10.0.
class RecordingProgress : public TProgressSink {
public:
    void start(int total, bool canAbort) override {
        events.append(QStringLiteral("start %1%2").arg(total).arg(canAbort ? " abort" : ""));
    }
    void setPosition(int position) override {
        EXPECT_GE(position, 0);
        EXPECT_LE(position, 100);
        last = position;
    }
    void setHint(const QString&) override {}
    bool aborted() const override { return false; }
    void finish() override { events.append(QStringLiteral("finish at %1").arg(last)); }
    QStringList events;
    int last = 0;
};

TEST_P(UpgradeTest, TheStepsOfTheStepTableShowTheirProgress) {
    TConnInfoPtr c = makeOld("4.7");
    RecordingProgress progress;
    QStringList done;
    const TUpgradeOutcome outcome = RunUpgrade(
        *c, &progress, {.BackupConfirmed = true, .StepDone = [&done](const TStepRun& s) { done.append(s.Version); }});
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    EXPECT_EQ(done, UpgradeStepVersions());
    // 5.0 to 7.12 but 7.21: twelve steps; then the two passes of the keys, in one window.
    EXPECT_EQ(progress.events.filter("start 100").size(), 14);
    EXPECT_EQ(progress.events.filter("finish").size(), 13);
    EXPECT_EQ(progress.events.first(), "start 100");
    EXPECT_EQ(progress.events.last(), "finish at 100");
}

// The server's refusal to make the role again after 6.5 (it is there already) is told to the caller as it comes,
// before the step is told done; the upgrade shows nothing itself and goes on.
TEST_P(UpgradeTest, TheServersRefusalToMakeTheRoleAgainIsToldAsItComes) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    TConnInfoPtr c = makeOld("6.1");
    ASSERT_EQ(AddRole(*c), std::nullopt);
    QStringList told;
    MsgRecorder boxes;
    const TUpgradeOutcome outcome =
        RunUpgrade(*c, nullptr,
                   {.BackupConfirmed = true,
                    .StepDone = [&told](const TStepRun& step) { told.append("done " + step.Version); },
                    .RoleRefused = [&told](const QString& refusal) { told.append("refused " + refusal); }});
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    const QStringList refusals = told.filter(QRegularExpression("^refused "));
    ASSERT_EQ(refusals.size(), 1) << qPrintable(told.join(" | "));
    EXPECT_TRUE(refusals[0].contains("CREATE ROLE")) << qPrintable(refusals[0]);
    EXPECT_EQ(told.indexOf(refusals[0]) + 1, told.indexOf("done 6.5")) << qPrintable(told.join(" | "));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << qPrintable(boxes.texts().join(" | "));
    EXPECT_TRUE(RoleHoldsRights(*c, RoleTableNames()));
}

// The role follows the commit of 6.5: when it fails, the step stays done and the next run goes on after it.
TEST_P(UpgradeTest, ARoleThatFailsAfterItsStepLeavesTheStepDone) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    makeOld("6.1");
    const TUpgradeOutcome failed = upgradeRefusing("GRANT ALL ON");
    ASSERT_EQ(failed.Result, TUpgradeResult::Failed);
    EXPECT_EQ(failed.FailedStep, "6.5");
    EXPECT_TRUE(failed.StepCommitted);
    EXPECT_EQ(UpgradeOutcomeText(failed),
              FormatText(EnglishLanText("DBUpdateStepDoneRoleFail"), {"6.5", failed.Message}));
    ASSERT_FALSE(failed.Steps.isEmpty());
    EXPECT_EQ(failed.Steps.last().Version, "6.5");
    TConnInfoPtr c = open();
    EXPECT_EQ(GetDBVer(*c), versionOf("6.5"));
    const TUpgradeOutcome again = upgrade(*c);
    ASSERT_EQ(again.Result, TUpgradeResult::Done) << describe(again);
    EXPECT_EQ(again.Steps.first().Version, "6.6");
}

// The tables of the steps after the last grant (rtable of 10.0) are the role's too: the product's users reach every
// table through it.
TEST_P(UpgradeTest, AfterTheUpgradeTheRoleHoldsItsRightsOnEveryTable) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    TConnInfoPtr c = makeOld("4.7");
    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    EXPECT_TRUE(RoleHoldsRights(*c, RoleTableNames()));
}

// A run that starts after 9.2, the last step whose commit is followed by the role, leaves the role with its rights on
// every table all the same.
TEST_P(UpgradeTest, ARunThatStartsAfterTheLastRoleStepMakesTheRoleWithItsRights) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    TConnInfoPtr c = makeOld("9.2");
    ASSERT_FALSE(RoleHoldsRights(*c, RoleTableNames()));
    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    EXPECT_EQ(outcome.Steps.first().Version, "10.0");
    EXPECT_TRUE(RoleHoldsRights(*c, RoleTableNames()));
    EXPECT_EQ(outcome.Notices, QStringList());
}

// A database of an earlier version that used the role shared by all databases of the server: after the upgrade its
// users hold the database's own role, and the shared role, which no other database uses here, is gone.
TEST_P(UpgradeTest, AnUpgradeMovesTheDatabaseOffTheSharedRole) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    TConnInfoPtr c = makeOld("9.2");
    const QString login = QStringLiteral("old%1").arg(QRandomGenerator::global()->bounded(1 << 24));
    const QString account = "'" + login + "'@'%'";
    struct DropAccount {
        QString account;
        ~DropAccount() { MariaDbAdmin({"DROP USER IF EXISTS " + account}); }
    } dropAccount{account};
    MariaDbAdmin({"CREATE ROLE " + RoleName(), "GRANT ALL ON `" + dbInfo().DBName + "`.czy TO " + RoleName(),
                  "GRANT " + RoleName() + " TO " + account + " IDENTIFIED BY 'pw'",
                  "SET DEFAULT ROLE " + RoleName() + " FOR " + account});
    ExecSQLText(*c, "insert into czy(userid,loginname,username,unitid) values(50,?,'Old',1)", false, {login});
    ASSERT_TRUE(UsesSharedRole(*c));

    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    EXPECT_FALSE(UsesSharedRole(*c));
    EXPECT_EQ(MariaDbColumn("select default_role from mysql.user where Host='%' and User=?", {login}),
              QStringList{databaseRole()});
    EXPECT_TRUE(MariaDbColumn("select User from mysql.user where is_role='Y' and User=?", {RoleName()}).isEmpty());
    EXPECT_EQ(RunAs(dbInfo(), login, "pw", "select count(*) as n from czy"), "");
}

// Rights that the server refuses at the end undo no step: the upgrade is done, and the administrator is told to make
// the role again.
TEST_P(UpgradeTest, ARoleRefusedAtTheEndLeavesTheUpgradeDoneWithANoticeToMakeItAgain) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    makeOld("9.2");
    const TUpgradeOutcome outcome = upgradeRefusing("GRANT ALL ON");
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    EXPECT_EQ(outcome.Notices, QStringList{"RecreateRole"});
    TConnInfoPtr c = open();
    EXPECT_EQ(VersionToText(GetDBVer(*c)), CurrentDBVersion);
    EXPECT_FALSE(RoleHoldsRights(*c, RoleTableNames()));
}

// The machine's time zone for the life of the object.
class TTimeZoneScope {
public:
    explicit TTimeZoneScope(const char* zone) : FOld(qgetenv("TZ")), FHadOld(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TTimeZoneScope() {
        if (FHadOld)
            qputenv("TZ", FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    const QByteArray FOld;
    const bool FHadOld;
};

// An old date-time is converted as it was written, whatever the clocks of the machine that runs the upgrade did at
// that moment: 02:30 on the day Central Europe moved its clocks from 02:00 to 03:00 keeps its day and its time, and so
// does midnight on a day whose clocks jumped from 00:00 to 01:00.
TEST_P(UpgradeTest, ADateTimeInTheHourThatSummerTimeSkipsKeepsItsDayAndTime) {
    const struct {
        const char* zone;
        QDateTime created;
        int date, time;
    } cases[] = {{"Europe/Berlin", QDateTime(QDate(2010, 3, 28), QTime(2, 30, 0)), 20100328, 23000},
                 {"America/Sao_Paulo", QDateTime(QDate(2018, 11, 4), QTime(0, 0, 0)), 20181104, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.zone);
        TOldDbRows rows = SmallOldDatabase();
        for (TOldFolder& f : rows.Folders)
            if (f.Id == 23)
                f.Created = k.created;
        TConnInfoPtr c = makeOld("6.1", rows);
        TUpgradeOutcome outcome;
        {
            const TTimeZoneScope zone(k.zone);
            ASSERT_FALSE(QDateTime(k.created.date(), k.created.time()).isValid()) << "the zone skips no hour here";
            outcome = upgrade(*c);
        }
        ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
        const QVariantMap folder = rowsByKey(*c, "folders", "folderid").value("23");
        EXPECT_EQ(folder.value("createddate").toInt(), k.date);
        EXPECT_EQ(folder.value("createdtime").toInt(), k.time);
    }
}

// An old date-time that cannot be read fails 7.1 naming its table, row and column, instead of losing the row's date.
TEST_P(UpgradeTest, ADateTimeThatCannotBeReadFailsTheStepNamingItsRow) {
    if (isMariaDB())
        GTEST_SKIP() << "the server holds date-times only";
    TConnInfoPtr c = makeOld("6.1");
    ExecSQLText(*c, "update folders set createdate=? where folderid=23", false, {"the day before yesterday"});
    const TUpgradeOutcome failed = upgrade(*c);
    ASSERT_EQ(failed.Result, TUpgradeResult::Failed);
    EXPECT_EQ(failed.FailedStep, "7.1");
    EXPECT_EQ(failed.Message, FormatText(EnglishLanText("DBUpdateDateUnreadable"),
                                         {"folders", "folderid=23", "createdate", "the day before yesterday"}));
    EXPECT_EQ(GetDBVer(*c), versionOf("7.05"));
}

// The copy before the first step is the database as its connection sees it, also when the file keeps its latest
// changes in a write-ahead log beside it.
TEST_P(UpgradeTest, TheCopyOfAFileInWriteAheadLogModeHoldsTheWholeDatabase) {
    if (isMariaDB())
        GTEST_SKIP() << "a server database is backed up by its administrator";
    startAfresh();
    TConnInfoPtr c = open();
    c->Conn->exec("pragma journal_mode=wal", {});
    MakeOldDatabase(*c, "6.1", SmallOldDatabase());
    const TDatabaseSnapshot before = TakeSnapshot(*c);
    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    expectCopyHolds(outcome.BackupFile, "6.1", before);
}

// Before 7.1 a memo's (fileid, memoid) has a plain index, not a key, so two memos may share it: each keeps its own
// dates.
TEST_P(UpgradeTest, TwoMemosWithTheSameNumbersKeepTheirOwnDates) {
    TOldDbRows rows = SmallOldDatabase();
    rows.Memos.append({101, 1, 7, QByteArray("same numbers"), QDateTime(QDate(2011, 11, 11), QTime(11, 11, 11)),
                       QDateTime(QDate(2012, 12, 12), QTime(12, 12, 12))});
    TConnInfoPtr c = makeOld("7.05", rows);
    const TUpgradeOutcome outcome = upgrade(*c);
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << describe(outcome);
    const TDbResult memos = c->Conn->exec(
        "select userid,createddate,createdtime,updateddate,updatedtime from dmemo where fileid=101 and memoid=1 "
        "order by userid",
        {});
    ASSERT_EQ(memos.Rows.size(), 2);
    EXPECT_EQ(memos.Rows[0], QVariantList({1, 20160531, 140309, 20160603, 100000}));
    EXPECT_EQ(memos.Rows[1], QVariantList({7, 20111111, 111111, 20121212, 121212}));
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
