#pragma once

#include "db/ConnInfo.h"

#include <functional>

class TProgressSink;

// The upgrade of a product database made by an older release to the current schema: the steps "4.8" to "10.2" run
// in order from the database's version mark on, each in its own transaction that ends by writing the step's version
// into the mark. A run that stops at a step (a failure, a kill, a lost connection) leaves every earlier step
// committed, so the next run resumes at that step, on every engine (UpgradeContext.h says how each engine gets
// there). Databases older than "4.7", or whose mark cannot be read, cannot be upgraded.
//
// Nothing here asks or shows anything: the outcome says what the caller shows, and the options carry what the caller
// is told while the run goes on. The connection stays open whatever the outcome.

// Every step's version, in the order they run; the last is the current version.
const QStringList& UpgradeStepVersions();

enum class TUpgradeResult {
    Done,               // every step ran; the database has the current version
    NotAvailable,       // older than 4.7, or the mark cannot be read (0): "DBUpdateNotAvaible"
    NotNecessary,       // the current version or newer (a plain mark read as 100 too): "DBUpdateNotNecessary"
    BackupNotConfirmed, // a server database, and nobody confirmed that it was backed up: "DBUpdateBackupFirst"
    Failed,             // a step failed: "DBUpdateFail" with the step and the database's message
};

// The steps that would run from a version, and whether the upgrade runs at all (Done when it does).
struct TUpgradePlan {
    TUpgradeResult Result = TUpgradeResult::NotAvailable;
    QStringList Steps;
};
TUpgradePlan UpgradePlan(TDBVersion from);

// One step that ran to its commit.
struct TStepRun {
    QString Version;
    qint64 Milliseconds = 0;
    int Statements = 0; // what the step ran, the reads of the database's layout included
};

struct TUpgradeOptions {
    // The administrator confirms that a server database (MariaDB, SQL Server) is backed up; an SQLite file is
    // copied beside itself instead.
    bool BackupConfirmed = false;
    // Told after each step that committed (its after-commit work done), for a line or a bar per step.
    std::function<void(const TStepRun& step)> StepDone{};
    // Told the server's refusal to make the product's role again after step 6.5 (it exists already, say) when it
    // comes, before the step is told done: a notice for the administrator; the upgrade goes on.
    std::function<void(const QString& refusal)> RoleRefused{};
    // Test seam: the step of this version fails after its n-th statement (n counted as in TStepRun), or just before
    // its commit when it runs fewer, as if the database had refused the statement.
    QString FailInStep{};
    int FailAfterStatement = 0;
};

struct TUpgradeOutcome {
    TUpgradeResult Result = TUpgradeResult::NotAvailable;
    TDBVersion From = 0;        // the version read before the run
    QString FailedStep;         // Failed: the step's version; empty when the run failed before its first step
    QString Message;            // Failed: the database's message
    bool StepCommitted = false; // Failed: the step committed; what follows its commit failed (the role)
    QString BackupFile;         // an SQLite file: the copy made before the first step
    QList<TStepRun> Steps;      // the steps that committed, in order
    QStringList Notices;        // language keys of notices to show after the run ("RecreateRole": the role's rights
                                // could not be given at the end)
};

// Reads the version mark and runs the plan's steps on the open connection. Before the first step an SQLite file is
// copied beside itself as "NAME.before-VERSION" (VERSION the database's version; "-2", "-3", ... added when that
// name is taken); a failed copy fails the run before any step. The steps that the step table marks show the progress
// window on the sink, if any. On a database with server logins the run that reaches the current version ends by
// making the product's role where it is missing and granting it its rights on every product table; when that fails
// the run is still Done, with the notice "RecreateRole".
TUpgradeOutcome RunUpgrade(TConnInfo& c, TProgressSink* progress, const TUpgradeOptions& options = {});

// What the caller shows for the outcome, in the current language: the success, refusal or failure text. A failure
// up to step 7.3 is "DBUpdateFail" followed by the message, from 7.33 on the text, a line break, and the message.
QString UpgradeOutcomeText(const TUpgradeOutcome& outcome);

// The text of one of the outcome's notices (a language key of Notices), in the current language.
QString UpgradeNoticeText(const QString& key);
