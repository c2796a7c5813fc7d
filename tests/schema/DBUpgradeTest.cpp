// The upgrade of old product databases: which steps run, what is refused, and what a run leaves on each engine.
#include "schema/DBUpgrade.h"
#include "common/DatabaseSnapshot.h"
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"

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
    MsgRecorder boxes;
    ASSERT_TRUE(CreateProductDatabase(*c).Ok);
    for (const RefusalCase& r : cases) {
        SCOPED_TRACE(r.name);
        if (r.enciphered)
            UpdateDBVer(*c->QueryA, r.mark);
        else
            ExecSQLText(*c->QueryA, "update folders set folderauthor=? where folderid=0", false, {r.mark});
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

} // namespace
