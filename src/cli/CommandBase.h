#pragma once

#include "db/ConnInfo.h"
#include "support/CommandResult.h"
#include "support/Progress.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

class TFolderTree;

// What every command of the administrator's command line shares: its streams, its parsed options, the connection
// options with the password, opening the database, and progress and the shared commands' results as lines.
namespace Admin {

enum ExitCode { Success = 0, Failed = 1, UsageError = 2 };

// The program's streams. Messages and progress go to err; a password given with --password-stdin is read from in.
struct Console {
    QTextStream& out;
    QTextStream& err;
    QTextStream& in;
    bool errIsTerminal = false;    // progress then rewrites one line, else it writes a line per step
    bool progressLineOpen = false; // a progress line on the terminal waits for its end
    // The command's notices are refusals (it prints its results itself): they go to err with the errors, so that a
    // script reading the results never takes one for a result.
    bool noticesOnErr = false;

    // Ends a progress line that is rewritten in place, so that what follows starts on a line of its own.
    void endProgressLine();
};

struct Context {
    const QCommandLineParser& parser;
    QStringList words; // the command's own words after its name
    Console& console;
    // The command takes --user for the id of a product user: the connection's login then comes with --login alone.
    bool userIsProductUser = false;
    QTextStream& out() { return console.out; }
    QTextStream& err() { return console.err; }
};

struct Command {
    QString name;    // the words that name it: "vars list"
    QString usage;   // the words that follow the program name
    QString summary; // one line
    QString help;    // what the command does
    int minWords = 0;
    int maxWords = 0;
    std::function<int(Context&)> run;
    QList<QCommandLineOption> options = {}; // its own options beside the connection options
};

// The connection options that every command takes, and their help.
QList<QCommandLineOption> ConnectionOptions();
extern const char ConnectionHelp[];

// The database the connection options describe, with the password from --password-stdin or QPW_PASSWORD; nothing
// (and the reason on standard error) when the options are not usable.
std::optional<TDBInfo> DatabaseFrom(Context& c);
// Opens the database of the options; mustExist false lets a new SQLite file be made. Nothing (and the reason on
// standard error) when the options are not usable (code UsageError) or the database cannot be opened (Failed).
TConnInfoPtr OpenDatabase(Context& c, bool mustExist, int& code);

// The versions of product databases that a command works on.
enum class Versions {
    Usable,    // those this console works on
    AnyMarked, // any version mark that can be read
    Any,       // any mark, even one that cannot be read: the upgrade says itself why it leaves such a database alone
};
// Opens a product database of the versions.
TConnInfoPtr OpenProductDatabase(Context& c, int& code, Versions versions = Versions::Usable);

// Opens a product database of a version this console works on and runs the work on it. A database error that the
// work lets through is its reason on standard error and Failed.
int WithProductDatabase(Context& c, const std::function<int(TConnInfo&)>& work);

// True when the database has no server logins (a file), said with "SQLiteHasNoLogins" on standard error, where
// refusals go; the command then fails.
bool RefusedWithoutLogins(Context& c, const TConnInfo& conn);

// Opens a product database of a version this console works on, loads the whole folder tree as the user manager
// shows it, and runs the work on them, with the command's notices on standard error (see Console::noticesOnErr). A
// database error that the work lets through is its reason on standard error and Failed.
int WithFolderTree(Context& c, const std::function<int(TConnInfo&, TFolderTree&)>& work);

// A listing on standard output: with --json one JSON array of the items' objects, otherwise a plain line per item.
template <typename T, typename ToJson, typename PrintLine>
void PrintListing(Context& c, const QList<T>& items, ToJson toJson, PrintLine printLine) {
    if (!c.parser.isSet(QStringLiteral("json"))) {
        for (const T& item : items)
            printLine(c.out(), item);
        return;
    }
    QJsonArray list;
    for (const T& item : items)
        list.append(toJson(item));
    c.out() << QJsonDocument(list).toJson(QJsonDocument::Indented);
}

// A text as one field of a plain listing line: tabs, line breaks and other control characters are written as escapes
// (\t, \n, \r, \xHH), so that a hostile name cannot add a field or a line. --json gives the texts exactly.
QString PlainField(const QString& text);
extern const char PlainFieldHelp[]; // says so in a listing's help

// A whole number given as a command word or an option's value; nothing (and what is wrong, naming what, on standard
// error) otherwise: a usage error.
std::optional<qint32> NumberArgument(Context& c, const QString& text, const QString& what);

// A password for a login that a command sets (not the administrator's): from --new-password-stdin, the next line of
// standard input (after the administrator's, when --password-stdin reads that too), else the environment variable
// QPW_NEW_PASSWORD. It never comes on the command line, where every user of the machine could read it.
// NewPasswordGiven says on standard error why not and is false when neither source is given (a usage error, found
// before the database is opened); ReadNewPassword then takes it, nothing when standard input has no line left.
bool NewPasswordGiven(Context& c);
std::optional<QString> ReadNewPassword(Context& c);
extern const char NewPasswordHelp[];

// Progress on standard error: "what: position/total", rewritten in place on a terminal, a line per step otherwise.
class LineProgress : public TProgressSink {
public:
    LineProgress(Console& console, QString what) : FConsole(console), FWhat(std::move(what)) {}
    void start(int total, bool) override { FTotal = total; }
    void setPosition(int position) override;
    void setHint(const QString&) override {}
    bool aborted() const override { return false; }
    void finish() override;

private:
    Console& FConsole;
    QString FWhat;
    int FTotal = 0;
};

// The messages of a shared command's result (support/CommandResult.h) as lines, in their order, where the windows
// show boxes: errors and warnings on standard error, notices on standard output (on standard error with the errors
// where the command prints results of its own, see Console::noticesOnErr). A database's message that a box keeps
// behind its details button follows on a line of its own. Success when the command was done, else Failed.
//
// The command line asks no questions: a command that deletes is itself the administrator's decision, so it gives the
// shared command no TConfirm (and says "without asking" in its help).
int Report(Console& console, const TCommandResult& result);

} // namespace Admin
