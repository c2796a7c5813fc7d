#include "DBUpgrade.h"

#include "DBSchema.h"
#include "UpgradeSteps.h"
#include "db/Transaction.h"
#include "i18n/LanStr.h"
#include "security/SecurityFunc.h"
#include "support/StrFunc.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <new>

namespace {

TDBVersion versionOf(const QString& text) {
    TDBVersion v = 0;
    TextToVersion(text, v);
    return v;
}

const QString OldestUpgradable = QStringLiteral("4.7");

// The copy of an SQLite file before its first step, beside it; an earlier copy is never replaced. The engine writes
// it from the open connection, so that a file whose latest changes still wait in its write-ahead log is copied whole
// and as one consistent state, which a copy of the file's bytes is not.
QString backUpFile(const TConnInfo& c, TDBVersion from) {
    const QString base = LiteralFilePath(c.DBInfo.DBName) + QStringLiteral(".before-") + VersionToText(from);
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QStringLiteral("-%1").arg(n);
    try {
        c.Conn->exec(QStringLiteral("vacuum into ?"), {target});
    } catch (const EDatabaseError& e) {
        throw EDatabaseError(QStringLiteral("The database file could not be copied to %1 before the upgrade: %2")
                                 .arg(target, e.message()));
    }
    return target;
}

// The product's tables that the database has by now: rights can be granted on those only.
QStringList presentProductTables(TConnInfo& c) {
    QStringList present;
    for (const QString& table : RoleTableNames())
        if (CheckTable(c, table) == 0)
            present.append(table);
    return present;
}

void afterCommit(TConnInfo& c, TAfterCommit after, const TUpgradeOptions& options) {
    if (after == TAfterCommit::None || !HasServerLogins(c))
        return;
    const std::optional<QString> refusal = AddRole(c);
    if (refusal && after == TAfterCommit::Role && options.RoleRefused)
        options.RoleRefused(*refusal);
    // The tables of later steps do not exist yet; a grant on a missing table would fail the upgrade.
    GrantRoleRights(c, presentProductTables(c));
}

// The role with its rights on every product table, once the last step committed: the grants after 6.5 and 9.2 came
// before later steps made their tables, and a run that started after 9.2 made none. A role that exists already is
// kept as it is. Every step is done whatever happens here; when the rights cannot be given, the administrator is told
// to make the role again.
void renewRole(TConnInfo& c, TUpgradeOutcome& outcome) {
    if (!HasServerLogins(c))
        return;
    try {
        CreateRole(c, RoleTableNames());
    } catch (const EDatabaseError&) {
        outcome.Notices.append(QStringLiteral("RecreateRole"));
    }
}

void failed(TUpgradeOutcome& outcome, const QString& step, const QString& message) {
    outcome.Result = TUpgradeResult::Failed;
    outcome.FailedStep = step;
    outcome.Message = message;
}

// Hides the step's progress window however the step ends.
class TProgressScope {
public:
    explicit TProgressScope(TStepContext& ctx) : FCtx(ctx) {}
    ~TProgressScope() { FCtx.hideProgress(); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    TStepContext& FCtx;
};

// The step's work, its version mark and its commit, all in the step's transaction.
TStepRun runStep(TConnInfo& c, const TUpgradeStep& step, TProgressSink* progress, const TFaultPoint& fault) {
    QElapsedTimer clock;
    clock.start();
    const QString version = QLatin1String(step.Version);
    TStepContext ctx(c, version, progress, fault);
    RunInTransaction(
        c,
        [&] {
            {
                TProgressScope shown(ctx);
                if (step.ProgressWindow)
                    ctx.showProgress();
                step.Work(ctx);
            }
            UpdateDBVer(c, version);
            ctx.counted();
            ctx.beforeCommit();
        },
        TRetry::Never);
    return {version, clock.elapsed(), ctx.statements()};
}

const TUpgradeStep& stepOf(const QString& version) {
    for (const TUpgradeStep& step : UpgradeStepTable())
        if (version == QLatin1String(step.Version))
            return step;
    Q_UNREACHABLE();
}

} // namespace

const QStringList& UpgradeStepVersions() {
    static const QStringList versions = [] {
        QStringList list;
        for (const TUpgradeStep& step : UpgradeStepTable())
            list.append(QLatin1String(step.Version));
        return list;
    }();
    return versions;
}

TUpgradePlan UpgradePlan(TDBVersion from) {
    TUpgradePlan plan;
    if (versionOf(CurrentDBVersion) <= from) {
        plan.Result = TUpgradeResult::NotNecessary;
        return plan;
    }
    if (from < versionOf(OldestUpgradable)) {
        plan.Result = TUpgradeResult::NotAvailable;
        return plan;
    }
    plan.Result = TUpgradeResult::Done;
    for (const QString& version : UpgradeStepVersions())
        if (versionOf(version) > from)
            plan.Steps.append(version);
    return plan;
}

TUpgradeOutcome RunUpgrade(TConnInfo& c, TProgressSink* progress, const TUpgradeOptions& options) {
    TUpgradeOutcome outcome;
    outcome.From = GetDBVer(c);
    const TUpgradePlan plan = UpgradePlan(outcome.From);
    outcome.Result = plan.Result;
    if (plan.Result != TUpgradeResult::Done)
        return outcome;
    const bool sqliteFile = c.engine() == TDbEngine::Sqlite;
    if (!sqliteFile && !options.BackupConfirmed) {
        outcome.Result = TUpgradeResult::BackupNotConfirmed;
        return outcome;
    }
    const TFaultPoint fault{options.FailInStep, options.FailAfterStatement};
    QString current;
    try {
        if (sqliteFile)
            outcome.BackupFile = backUpFile(c, outcome.From);
        for (const QString& version : plan.Steps) {
            current = version;
            const TUpgradeStep& step = stepOf(version);
            outcome.Steps.append(runStep(c, step, progress, fault));
            outcome.StepCommitted = true;
            afterCommit(c, step.After, options);
            outcome.StepCommitted = false;
            if (options.StepDone)
                options.StepDone(outcome.Steps.last());
        }
        renewRole(c, outcome);
    } catch (const EDatabaseError& e) {
        failed(outcome, current, e.message());
    } catch (const std::bad_alloc&) {
        // A value too large to hold (a huge content) ends the step like a refused statement: its transaction is
        // rolled back, and the earlier steps stay.
        failed(outcome, current, QStringLiteral("The step needed more memory than the machine could give."));
    }
    return outcome;
}

QString UpgradeOutcomeText(const TUpgradeOutcome& outcome) {
    switch (outcome.Result) {
    case TUpgradeResult::Done:
        return GetLanStr(QStringLiteral("DBUpdateSuccess"),
                         QStringLiteral("The database has been upgraded to the current version successfully."));
    case TUpgradeResult::NotAvailable:
        return GetLanStr(QStringLiteral("DBUpdateNotAvaible"),
                         QStringLiteral("This database cannot be upgraded: its version is older than 4.7 or cannot "
                                        "be read. Only Qir Paperwell databases from version 4.7 on can be upgraded."));
    case TUpgradeResult::NotNecessary:
        return GetLanStr(QStringLiteral("DBUpdateNotNecessary"),
                         QStringLiteral("The database is already up to date; no upgrade is needed."));
    case TUpgradeResult::BackupNotConfirmed:
        return GetLanStr(QStringLiteral("DBUpdateBackupFirst"),
                         QStringLiteral("Back up the database first: the upgrade changes its tables step by step, and "
                                        "the console does not copy a server database. Confirm that a backup exists, "
                                        "then run the upgrade again."));
    case TUpgradeResult::Failed:
        break;
    }
    if (outcome.FailedStep.isEmpty())
        return outcome.Message;
    // Only the role follows a commit: the step is kept, and the next run goes on after it.
    if (outcome.StepCommitted)
        return FormatText(GetLanStr(QStringLiteral("DBUpdateStepDoneRoleFail"),
                                    QStringLiteral("The upgrade to version %s is done and kept, but the database role "
                                                   "ROLEPAPERWELL could not be set up after it: %s Run the upgrade "
                                                   "again to go on with the next step; the role is set up again at "
                                                   "its end.")),
                          {outcome.FailedStep, outcome.Message});
    const QString text = FormatText(GetLanStr(QStringLiteral("DBUpdateFail"),
                                              QStringLiteral("The upgrade to version %s failed and this step was "
                                                             "rolled back. Run the upgrade again to resume from this "
                                                             "step. ")),
                                    {outcome.FailedStep});
    return versionOf(outcome.FailedStep) >= versionOf(QStringLiteral("7.33"))
               ? text + QStringLiteral("\r\n") + outcome.Message
               : text + outcome.Message;
}

QString UpgradeNoticeText(const QString& key) {
    // The built-in texts are the English file's: the command line may run where no language file lies.
    if (key == QLatin1String("RecreateRole"))
        return GetLanStr(key, QStringLiteral("A new table (qirimage) has been added. Create the Qir Paperwell database "
                                             "role again after the upgrade so that all users receive rights on it."));
    return GetLanStr(key, key);
}
