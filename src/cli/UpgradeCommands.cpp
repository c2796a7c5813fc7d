// upgrade: an older product database brought to the current version, step by step.
#include "Commands.h"

#include "schema/DBSchema.h"
#include "schema/DBUpgrade.h"

#include <QElapsedTimer>

namespace Admin {
namespace {

const QString PlanOption = QStringLiteral("plan");
const QString ConfirmBackupOption = QStringLiteral("confirm-backup");

// A refusal of the engine: the database is already current (nothing to do, so no failure), or it cannot be
// upgraded at all.
int refused(Context& c, TUpgradeResult result) {
    // Only Result is set, so that UpgradeOutcomeText gives the refusal's message. NotNecessary
    // exits with Success, and every other refusal with Failed.
    TUpgradeOutcome outcome;
    outcome.Result = result;
    c.err() << UpgradeOutcomeText(outcome) << Qt::endl;
    return result == TUpgradeResult::NotNecessary ? Success : Failed;
}

int printPlan(Context& c, TConnInfo& conn) {
    const TDBVersion from = GetDBVer(conn);
    const TUpgradePlan plan = UpgradePlan(from);
    // NotAvailable is refused before any output, so an unupgradable database prints not even the
    // version line.
    if (plan.Result == TUpgradeResult::NotAvailable)
        return refused(c, plan.Result);
    c.out() << "Database version " << VersionToText(from) << "\n";
    for (const QString& step : plan.Steps)
        c.out() << step << "\n";
    // Standard output is flushed before refused writes to standard error, so the plan comes out
    // ahead of the refusal text.
    c.out().flush();
    // Any result other than Done after the listing, such as NotNecessary, still ends in refused;
    // the version line stays printed.
    return plan.Result == TUpgradeResult::Done ? Success : refused(c, plan.Result);
}

void printStep(Context& c, const TStepRun& step) {
    // The progress line is ended first, so that the step's line does not land in the middle of it.
    c.console.endProgressLine();
    c.out() << "Step " << step.Version << " done in " << step.Milliseconds << " ms" << Qt::endl;
}

// The copy of an SQLite file, the notices, and the summary or what went wrong.
int printOutcome(Context& c, const TUpgradeOutcome& outcome, qint64 milliseconds) {
    if (!outcome.BackupFile.isEmpty())
        c.out() << "Backup copy: " << outcome.BackupFile << Qt::endl;
    for (const QString& notice : outcome.Notices)
        c.err() << UpgradeNoticeText(notice) << Qt::endl;
    if (outcome.Result != TUpgradeResult::Done) {
        // Results other than Done and Failed are refusals, such as NotNecessary. Only Failed
        // prints the full outcome text, with its CR LF line breaks turned into LF.
        if (outcome.Result != TUpgradeResult::Failed)
            return refused(c, outcome.Result);
        c.err() << UpgradeOutcomeText(outcome).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
        return Failed;
    }
    c.out() << "Upgraded from " << VersionToText(outcome.From) << " to " << CurrentDBVersion << ": "
            << outcome.Steps.size() << " steps in " << milliseconds << " ms" << Qt::endl;
    return Success;
}

int runSteps(Context& c, TConnInfo& conn) {
    // RunUpgrade receives the progress by pointer, so it must live until the run returns; its
    // texts go to the console.
    LineProgress progress(c.console, QStringLiteral("Upgrading"));
    TUpgradeOptions options;
    options.BackupConfirmed = c.parser.isSet(ConfirmBackupOption);
    options.StepDone = [&c](const TStepRun& step) { printStep(c, step); };
    // A role refusal is passed on as a notice; with noticesOnErr set it goes to standard error and
    // does not fail the run.
    options.RoleRefused = [&c](const QString& refusal) {
        TCommandResult notice;
        notice.tell(TMessageKind::Notice, refusal);
        Report(c.console, notice);
    };
    // The clock covers the whole of RunUpgrade, the backup copy included, so the total can exceed
    // the sum of the step times.
    QElapsedTimer clock;
    clock.start();
    const TUpgradeOutcome outcome = RunUpgrade(conn, &progress, options);
    return printOutcome(c, outcome, clock.elapsed());
}

int runUpgrade(Context& c) {
    // Standard output holds the lines of the format alone; every text in the console's language goes to standard
    // error, the notices of the steps among them.
    c.console.noticesOnErr = true;
    int code = Success;
    // OpenProductDatabase sets code when it fails; Versions::Any lets a database of an older
    // version open so that it can be upgraded.
    TConnInfoPtr conn = OpenProductDatabase(c, code, Versions::Any);
    if (!conn)
        return code;
    try {
        // A database error raised by either the plan or the steps is printed and exits with Failed
        // instead of escaping the command.
        return c.parser.isSet(PlanOption) ? printPlan(c, *conn) : runSteps(c, *conn);
    } catch (const EDatabaseError& e) {
        c.err() << e.message() << Qt::endl;
        return Failed;
    }
}

} // namespace

QList<Command> UpgradeCommands() {
    // The %1 placeholders in the help text, those of the example lines included, are filled with
    // CurrentDBVersion.
    return {{QStringLiteral("upgrade"),
             QStringLiteral("upgrade [--plan] [--confirm-backup] [connection options]"),
             QStringLiteral("upgrade an older database to the current version"),
             QStringLiteral(
                 "Upgrades a product database of version 4.7 or later to version %1, step by step. Each step runs "
                 "in a transaction of its own that ends by writing the step's version into the database's version "
                 "mark, so a run that fails or is stopped resumes at that step when it is run again.\n\n"
                 "Before the first step an SQLite file is copied beside itself as NAME.before-VERSION (-2, -3, ... "
                 "added when that name is taken). A server database (mssql, mysql) is upgraded only with "
                 "--confirm-backup, the administrator's word that it is backed up; without it nothing is changed. "
                 "Every engine takes the option.\n\n"
                 "--plan changes nothing: it prints the database's version and the steps that would run, one a "
                 "line:\n"
                 "  Database version 4.7\n"
                 "  4.8\n"
                 "  ...\n"
                 "  %1\n"
                 "Without --plan a line is printed for each step as it commits, then the copy of an SQLite file and "
                 "a summary (times in milliseconds):\n"
                 "  Step 4.8 done in 12 ms\n"
                 "  ...\n"
                 "  Step %1 done in 40 ms\n"
                 "  Backup copy: /data/docs.qpw.before-4.7\n"
                 "  Upgraded from 4.7 to %1: 34 steps in 5120 ms\n"
                 "Standard output holds these lines only. The texts in the console's language go to standard "
                 "error: a refusal, the notices of the steps (such as making the product's role again), and a "
                 "failure, which names the step that failed and gives the database's message; so does the progress "
                 "of the long steps (\"Upgrading: 37/100\").\n\n"
                 "Exit codes: 0 upgraded, or already current (said on standard error, nothing printed on standard "
                 "output but the plan's version line); 1 not upgradable (older than 4.7 or an unreadable version "
                 "mark), not a product database, a server database without --confirm-backup, or a failed step "
                 "(the steps before it stay done: run the command again to resume); 2 a usage error.")
                 .arg(CurrentDBVersion),
             0,
             0,
             runUpgrade,
             {{PlanOption, QStringLiteral("list the steps that would run")},
              {ConfirmBackupOption, QStringLiteral("a server database is backed up")}}}};
}

} // namespace Admin
