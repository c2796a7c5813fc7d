#include "AdminCommands.h"

#include "app/main.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "i18n/LanguageFiles.h"
#include "i18n/MsgBox.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "schema/VarFunc.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/ProductInfo.h"
#include "support/Progress.h"
#include "support/Registry.h"
#include "support/StrFunc.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>

namespace Admin {
namespace {

const char ConnectionHelp[] =
    "Connection options (all commands):\n"
    "  --type mssql|mysql|sqlite  the database engine (default sqlite)\n"
    "  --server NAME              the server (mssql, mysql)\n"
    "  --port N                   the server's port (1433 mssql, 3306 mysql)\n"
    "  --database NAME            the database, or the file for sqlite\n"
    "  --user NAME                the login\n"
    "  --password-stdin           read the password from the first line of standard input\n"
    "The password is taken from the environment variable QPW_PASSWORD unless --password-stdin is given; it is\n"
    "never accepted on the command line.\n";

struct Context {
    QCommandLineParser& parser;
    QStringList words; // the command's own words after its name
    QTextStream& out;
    QTextStream& err;
    QTextStream& in;
};

struct Command {
    QString usage;   // the words that follow the program name
    QString summary; // one line
    QString help;    // what the command does
    int minWords = 0;
    int maxWords = 0;
    std::function<int(Context&)> run;
};

// Message boxes become lines: errors and warnings on standard error, notices on standard output.
class ConsoleMessages {
public:
    ConsoleMessages(QTextStream& out, QTextStream& err) {
        FPrevious = SetMsgPresenter([&out, &err](const MsgRequest& r) {
            QTextStream& to = (r.icon == MsgIcon::Error || r.icon == MsgIcon::Warning) ? err : out;
            to << QString(r.text).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
            // The command line itself is the administrator's confirmation.
            return r.buttons == MsgButtons::Ok         ? MsgAnswer::Ok
                   : r.buttons == MsgButtons::OkCancel ? MsgAnswer::Ok
                                                       : MsgAnswer::Yes;
        });
    }
    ~ConsoleMessages() { SetMsgPresenter(FPrevious); }

private:
    MsgPresenter FPrevious;
};

// A progress line on standard error.
class LineProgress : public TProgressSink {
public:
    LineProgress(QTextStream& err, QString what) : FErr(err), FWhat(std::move(what)) {}
    void start(int total, bool) override { FTotal = total; }
    void setPosition(int position) override { FErr << "\r" << FWhat << ": " << position << "/" << FTotal << Qt::flush; }
    void setHint(const QString&) override {}
    bool aborted() const override { return false; }
    void finish() override { FErr << Qt::endl; }

private:
    QTextStream& FErr;
    QString FWhat;
    int FTotal = 0;
};

void loadLanguage() {
    Registry unused;
    const TLanguageFiles files = ResolveLanguageFiles(AppLanguageTag, unused, true, AppDirInfo().LanguageDir);
    if (QFileInfo::exists(files.DialogFile))
        LoadLanguageStrings(files.DialogFile, QStringLiteral("Language"));
    else
        SetLanguageStrs({});
}

// The database the connection options describe; nothing (and a message) when they are not usable.
std::optional<TDBInfo> databaseFrom(Context& c) {
    const QString type = c.parser.value(QStringLiteral("type")).toLower();
    TDBInfo d;
    if (type == QLatin1String("mssql"))
        d.DBType = dbtSQLServer;
    else if (type == QLatin1String("mysql") || type == QLatin1String("mariadb"))
        d.DBType = dbtMySQL;
    else if (type == QLatin1String("sqlite") || type.isEmpty())
        d.DBType = dbtAccess;
    else {
        c.err << "Unknown database type \"" << type << "\": use mssql, mysql or sqlite." << Qt::endl;
        return std::nullopt;
    }
    d.DBName = c.parser.value(QStringLiteral("database"));
    if (d.DBName.isEmpty()) {
        c.err << "--database is missing." << Qt::endl;
        return std::nullopt;
    }
    if (d.DBType == dbtAccess) {
        d.SqliteFormat = IsSQLiteFile(d.DBName);
        d.DBName = QFileInfo(d.DBName).absoluteFilePath();
        return d;
    }
    d.ServerName = c.parser.value(QStringLiteral("server"));
    d.UserName = c.parser.value(QStringLiteral("user"));
    bool ok = true;
    const QString port = c.parser.value(QStringLiteral("port"));
    d.Port = port.isEmpty() ? (d.DBType == dbtMySQL ? 3306 : 1433) : port.toInt(&ok);
    if (!ok || d.Port <= 0 || d.Port > 65535) {
        c.err << "--port must be a port number." << Qt::endl;
        return std::nullopt;
    }
    d.UserPassword =
        c.parser.isSet(QStringLiteral("password-stdin")) ? c.in.readLine() : qEnvironmentVariable("QPW_PASSWORD");
    return d;
}

// Opens the database of the options; mustExist false lets a new SQLite file be made.
TConnInfoPtr open(Context& c, TDBInfo& d, bool mustExist) {
    TConnInfoPtr conn = AddConnInfo(d, QString(), true);
    QString error;
    if (!OpenDB(conn, d, {.RecordHistory = true, .MustExist = mustExist}, error)) {
        c.err << error << Qt::endl;
        return nullptr;
    }
    return conn;
}

int runCreate(Context& c) {
    auto d = databaseFrom(c);
    if (!d)
        return UsageError;
    TConnInfoPtr conn = open(c, *d, false);
    if (!conn)
        return Failed;
    LineProgress progress(c.err, QStringLiteral("Creating the tables"));
    return CreateProductDatabase(*conn, &progress).Ok ? Success : Failed;
}

// Opens the product database of the options (it must exist and carry the product's tables).
TConnInfoPtr openProduct(Context& c, int& code) {
    auto d = databaseFrom(c);
    if (!d) {
        code = UsageError;
        return nullptr;
    }
    TConnInfoPtr conn = open(c, *d, true);
    if (conn && CheckTable(*conn->QueryA, d->DBType, QStringLiteral("folders")) != 0) {
        c.err << GetLanStr(QStringLiteral("NotaValidDatabase"), QStringLiteral("This is not a product database."))
              << Qt::endl;
        conn.reset();
    }
    code = conn ? Success : Failed;
    return conn;
}

int runVarsList(Context& c) {
    int code = Success;
    TConnInfoPtr conn = openProduct(c, code);
    if (!conn)
        return code;
    const QList<TVarInfo> vars = VarInfosOf(conn->VarList);
    if (c.parser.isSet(QStringLiteral("json"))) {
        QJsonArray list;
        for (const TVarInfo& v : vars)
            list.append(QJsonObject{{QStringLiteral("id"), v.ID},
                                    {QStringLiteral("name"), v.VName},
                                    {QStringLiteral("type"), int(v.VType)},
                                    {QStringLiteral("value"), v.VValue},
                                    {QStringLiteral("description"), v.VInfo},
                                    {QStringLiteral("readOnly"), v.ReadOnly}});
        c.out << QJsonDocument(list).toJson(QJsonDocument::Indented);
        return Success;
    }
    for (const TVarInfo& v : vars)
        c.out << v.VName << "\t" << v.VValue << "\t" << VarTypeName(v.VType) << "\t" << v.VInfo
              << (v.ReadOnly ? "\t(read-only)" : "") << "\n";
    return Success;
}

int runVarsSet(Context& c) {
    int code = Success;
    TConnInfoPtr conn = openProduct(c, code);
    if (!conn)
        return code;
    const QString name = c.words.value(0);
    const QString value = c.words.value(1);
    try {
        switch (SetDatabaseVar(*conn, name, value)) {
        case TSetVarResult::Saved:
        case TSetVarResult::Unchanged:
            return Success;
        case TSetVarResult::NotFound:
            c.err << "The database has no variable \"" << name << "\"." << Qt::endl;
            return Failed;
        case TSetVarResult::ReadOnly:
        case TSetVarResult::NotEditable:
            c.err << "The variable \"" << name << "\" cannot be changed." << Qt::endl;
            return Failed;
        case TSetVarResult::InvalidValue:
            c.err << FormatText(GetLanStr(QStringLiteral("InvalidValue"), QStringLiteral("Invalid value: %s = %s")),
                                {name, value})
                  << Qt::endl;
            return Failed;
        }
    } catch (const EDatabaseError& e) {
        c.err << e.message() << Qt::endl;
    }
    return Failed;
}

int runRole(Context& c, bool create) {
    int code = Success;
    TConnInfoPtr conn = openProduct(c, code);
    if (!conn)
        return code;
    try {
        const TLoginOutcome outcome = create ? CreateRoleCommand(*conn) : DropRoleCommand(*conn);
        return outcome == TLoginOutcome::Done ? Success : Failed;
    } catch (const EDatabaseError& e) {
        c.err << e.message() << Qt::endl;
        return Failed;
    }
}

int runVersion(Context& c) {
    auto d = databaseFrom(c);
    if (!d)
        return UsageError;
    TConnInfoPtr conn = open(c, *d, true);
    if (!conn)
        return Failed;
    const TDBVersion v = GetDBVer(*conn);
    if (v == 0) {
        c.err << GetLanStr(QStringLiteral("NotaValidDatabase"), QStringLiteral("This is not a product database."))
              << Qt::endl;
        return Failed;
    }
    c.out << VersionToText(v) << Qt::endl;
    return Success;
}

const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> all = {
        {QStringLiteral("create"),
         {QStringLiteral("create [connection options]"), QStringLiteral("fill an empty database with the schema"),
          QStringLiteral("Creates every table, index and fixed row of a product database of version %1 in an empty "
                         "database (an SQLite file is made when it does not exist), with the users, groups and "
                         "permissions tables.")
              .arg(CurrentDBVersion),
          0, 0, runCreate}},
        {QStringLiteral("version"),
         {QStringLiteral("version [connection options]"), QStringLiteral("print the schema version of a database"),
          QStringLiteral("Prints the version mark of a product database, e.g. \"10.2\"."), 0, 0, runVersion}},
        {QStringLiteral("vars list"),
         {QStringLiteral("vars list [--json] [connection options]"), QStringLiteral("list the database variables"),
          QStringLiteral("Lists the variables of a product database: name, value, type and description, one per "
                         "line separated by tabs, or as JSON with --json."),
          0, 0, runVarsList}},
        {QStringLiteral("vars set"),
         {QStringLiteral("vars set NAME VALUE [connection options]"), QStringLiteral("change a database variable"),
          QStringLiteral("Sets the value of a variable, with the checks of the variable editor: read-only variables "
                         "and values that do not fit the variable's type are refused."),
          2, 2, runVarsSet}},
        {QStringLiteral("role create"),
         {QStringLiteral("role create [connection options]"), QStringLiteral("create the product's database role"),
          QStringLiteral("Creates the database role of the product and grants it every right on the product's "
                         "tables (SQL Server and MariaDB; SQLite files have no roles)."),
          0, 0, [](Context& c) { return runRole(c, true); }}},
        {QStringLiteral("role drop"),
         {QStringLiteral("role drop [connection options]"), QStringLiteral("drop the product's database role"),
          QStringLiteral("Drops the database role of the product (SQL Server and MariaDB)."), 0, 0,
          [](Context& c) { return runRole(c, false); }}},
    };
    return all;
}

void printOverview(QTextStream& to) {
    to << "Usage: paperwell-admin COMMAND [options]\n\n"
       << GetProductName(PrgManager, true) << " " << AppVersion << " on the command line.\n\nCommands:\n";
    for (const auto& [name, command] : commands())
        to << "  " << QString(command.usage).leftJustified(42) << command.summary << "\n";
    to << "\n"
       << ConnectionHelp << "\nRun \"paperwell-admin COMMAND --help\" for a command's help.\n"
       << "Exit codes: 0 success, 1 the operation failed, 2 a usage error.\n";
}

void printCommandHelp(QTextStream& to, const Command& command) {
    to << "Usage: paperwell-admin " << command.usage << "\n\n" << command.help << "\n\n" << ConnectionHelp;
}

// The command named by the leading words: "vars list" before "vars".
std::pair<const Command*, qsizetype> findCommand(const QStringList& words) {
    for (qsizetype n = qMin<qsizetype>(2, words.size()); n >= 1; --n) {
        const auto it = commands().find(words.mid(0, n).join(u' '));
        if (it != commands().end())
            return {&it->second, n};
    }
    return {nullptr, 0};
}

} // namespace

int Run(const QStringList& args, QTextStream& out, QTextStream& err, QTextStream& in) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions({{QStringLiteral("type"), QString(), QStringLiteral("engine")},
                       {QStringLiteral("server"), QString(), QStringLiteral("name")},
                       {QStringLiteral("port"), QString(), QStringLiteral("number")},
                       {QStringLiteral("database"), QString(), QStringLiteral("name")},
                       {QStringLiteral("user"), QString(), QStringLiteral("name")},
                       {QStringLiteral("password-stdin"), QString()},
                       {QStringLiteral("json"), QString()},
                       {{QStringLiteral("h"), QStringLiteral("help")}, QString()}});
    if (!parser.parse(QStringList{QStringLiteral("paperwell-admin")} + args)) {
        err << parser.errorText() << "\n" << Qt::endl;
        printOverview(err);
        return UsageError;
    }
    loadLanguage();
    const QStringList words = parser.positionalArguments();
    const auto [command, used] = findCommand(words);
    if (!command) {
        if (words.isEmpty() && parser.isSet(QStringLiteral("help"))) {
            printOverview(out);
            return Success;
        }
        if (!words.isEmpty())
            err << "Unknown command \"" << words.join(u' ') << "\".\n\n";
        printOverview(err);
        return UsageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printCommandHelp(out, *command);
        return Success;
    }
    Context context{parser, words.mid(used), out, err, in};
    if (context.words.size() < command->minWords || context.words.size() > command->maxWords) {
        err << "Usage: paperwell-admin " << command->usage << Qt::endl;
        return UsageError;
    }
    ConsoleMessages messages(out, err);
    return command->run(context);
}

} // namespace Admin
