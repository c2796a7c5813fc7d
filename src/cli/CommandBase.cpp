/*
 * Turns the connection options into a TDBInfo, opens the database, checks that it is a product
 * database of the versions a command accepts, and runs the command's work on it, with a database
 * error turned into its message and Failed. The same helpers escape plain listing fields, parse
 * numbers, read a new password and draw progress. Console carries the shared state: LineProgress
 * sets progressLineOpen, and Report and endProgressLine clear it; WithFolderTree sets noticesOnErr
 * for Report. With --password-stdin, DatabaseFrom takes the first line of standard input, so a
 * later ReadNewPassword reads the second.
 */
#include "CommandBase.h"

#include "db/DBConnPoolFunc.h"
#include "permissions/FolderFunc.h"
#include "schema/DBSchema.h"
#include "schema/ProductCheck.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"

#include <QFileInfo>

namespace Admin {

const char ConnectionHelp[] =
    "Connection options (all commands):\n"
    "  --type mssql|mysql|sqlite  the database engine (default sqlite)\n"
    "  --server NAME              the server (mssql, mysql)\n"
    "  --port N                   the server's port (1433 mssql, 3306 mysql)\n"
    "  --database NAME            the database, or the file for sqlite\n"
    "  --user NAME                the login (the perms commands take --user for a user's id: give them --login)\n"
    "  --login NAME               the login, for every command\n"
    "  --password-stdin           read the password from the first line of standard input\n"
    "The password is taken from the environment variable QPW_PASSWORD unless --password-stdin is given; it is\n"
    "never accepted on the command line.\n";

// Options given a value name take a value; password-stdin has none and is a flag. Their help texts
// are empty here because ConnectionHelp holds the help.
QList<QCommandLineOption> ConnectionOptions() {
    return {{QStringLiteral("type"), QString(), QStringLiteral("engine")},
            {QStringLiteral("server"), QString(), QStringLiteral("name")},
            {QStringLiteral("port"), QString(), QStringLiteral("number")},
            {QStringLiteral("database"), QString(), QStringLiteral("name")},
            {QStringLiteral("user"), QString(), QStringLiteral("name")},
            {QStringLiteral("login"), QString(), QStringLiteral("name")},
            {QStringLiteral("password-stdin"), QString()}};
}

namespace {

// Expects text already lowercased by the caller. An empty text, meaning --type was not given,
// selects sqlite as dbtAccess, and "mariadb" is taken as mysql. Any other text, such as "oracle",
// gives nothing.
std::optional<qint8> typeFrom(const QString& type) {
    if (type == QLatin1String("mssql"))
        return dbtSQLServer;
    if (type == QLatin1String("mysql") || type == QLatin1String("mariadb"))
        return dbtMySQL;
    if (type == QLatin1String("sqlite") || type.isEmpty())
        return dbtAccess;
    return std::nullopt;
}

// Why a command does not work on the database; empty when it does. The window's texts speak of the upgrade dialog,
// so the command line says it in its own words.
QString refusalOf(const TProductCheck& check, Versions versions) {
    const QString range = QStringLiteral("%1 to %2").arg(CurrentDBVersion, NewestAcceptedDBVersion);
    // The order matters: a database that is not a product is refused even for Versions::Any; Any
    // then accepts everything else, an unreadable mark included. A version of 0 counts as
    // unreadable, AnyMarked accepts any readable mark, and Usable falls through to the version
    // checks.
    if (check.State == TProductState::NotProduct)
        return ProductStateMessage(check.State);
    if (versions == Versions::Any)
        return QString();
    if (check.Version == 0)
        return QStringLiteral("The database has no readable version mark: it is not a product database.");
    if (versions == Versions::AnyMarked || check.State == TProductState::Usable)
        return QString();
    if (check.State == TProductState::TooOld)
        return QStringLiteral("The database has version %1; this console works on versions %2. Upgrade it first.")
            .arg(VersionToText(check.Version), range);
    // Any state left at this point gets the "newer" text.
    return QStringLiteral("The database has version %1, newer than this console knows (versions %2).")
        .arg(VersionToText(check.Version), range);
}

// The login of the connection; nothing (said on standard error) when it is given twice over.
std::optional<QString> loginFrom(Context& c) {
    // When the command takes --user for a product user, --user never names the login, so the login
    // is --login or empty. Otherwise --user and --login are alternatives, and neither given yields
    // an empty login.
    const QString login = QStringLiteral("login"), user = QStringLiteral("user");
    if (!c.parser.isSet(login))
        return c.userIsProductUser ? QString() : c.parser.value(user);
    if (!c.userIsProductUser && c.parser.isSet(user)) {
        c.err() << "--user and --login both name the login: give one of them." << Qt::endl;
        return std::nullopt;
    }
    return c.parser.value(login);
}

} // namespace

std::optional<TDBInfo> DatabaseFrom(Context& c) {
    // Lowercased so that "MySQL" matches typeFrom.
    const QString type = c.parser.value(QStringLiteral("type")).toLower();
    TDBInfo d;
    if (const auto code = typeFrom(type)) {
        d.DBType = *code;
    } else {
        c.err() << "Unknown database type \"" << type << "\": use mssql, mysql or sqlite." << Qt::endl;
        return std::nullopt;
    }
    d.DBName = c.parser.value(QStringLiteral("database"));
    if (d.DBName.isEmpty()) {
        c.err() << "--database is missing." << Qt::endl;
        return std::nullopt;
    }
    // For SQLite only the file counts: server, login, port and password are left unset. The path
    // is made absolute, and SqliteFormat records what IsSQLiteFile finds there.
    if (d.DBType == dbtAccess) {
        if (const QString why = FileNameRefusal(d.DBName); !why.isEmpty()) {
            c.err() << "--database: " << why << Qt::endl;
            return std::nullopt;
        }
        d.DBName = QFileInfo(LiteralFilePath(d.DBName)).absoluteFilePath();
        d.SqliteFormat = IsSQLiteFile(d.DBName);
        return d;
    }
    d.ServerName = c.parser.value(QStringLiteral("server"));
    if (const std::optional<QString> login = loginFrom(c))
        d.UserName = *login;
    else
        return std::nullopt;
    // ok stays true when the default port is used, so only a bad parse or the range can refuse it.
    // For example, "abc" fails the parse, while "0" and "70000" parse but fall outside 1 to 65535.
    bool ok = true;
    const QString port = c.parser.value(QStringLiteral("port"));
    d.Port = port.isEmpty() ? DefaultPort(d.DBType) : port.toInt(&ok);
    if (!ok || d.Port <= 0 || d.Port > 65535) {
        c.err() << "--port must be a port number." << Qt::endl;
        return std::nullopt;
    }
    // This line is read before any other use of standard input, which is why a new password from
    // standard input is the second line. An unset QPW_PASSWORD gives an empty password.
    d.UserPassword = c.parser.isSet(QStringLiteral("password-stdin")) ? c.console.in.readLine()
                                                                      : qEnvironmentVariable("QPW_PASSWORD");
    return d;
}

// code is set on every path: UsageError for unusable options, Failed when OpenDB fails, and
// Success otherwise. With mustExist false, a missing SQLite file may be created.
TConnInfoPtr OpenDatabase(Context& c, bool mustExist, int& code) {
    auto d = DatabaseFrom(c);
    if (!d) {
        code = UsageError;
        return nullptr;
    }
    TConnInfoPtr conn = AddConnInfo(*d, true);
    QString error;
    if (!OpenDB(conn, *d, {.RecordHistory = true, .MustExist = mustExist}, error)) {
        c.err() << error << Qt::endl;
        code = Failed;
        return nullptr;
    }
    code = Success;
    return conn;
}

// When OpenDatabase fails, its code is kept. A role notice is only printed and does not refuse the
// database.
TConnInfoPtr OpenProductDatabase(Context& c, int& code, Versions versions) {
    TConnInfoPtr conn = OpenDatabase(c, true, code);
    if (!conn)
        return nullptr;
    const QString why = refusalOf(CheckProductDatabase(*conn), versions);
    if (why.isEmpty()) {
        if (const std::optional<QString> notice = SharedRoleNotice(*conn))
            c.err() << *notice << Qt::endl;
        return conn;
    }
    c.err() << why << Qt::endl;
    code = Failed;
    return nullptr;
}

// Only EDatabaseError is caught; any other exception leaves through the caller.
int WithProductDatabase(Context& c, const std::function<int(TConnInfo&)>& work) {
    int code = Success;
    TConnInfoPtr conn = OpenProductDatabase(c, code);
    if (!conn)
        return code;
    try {
        return work(*conn);
    } catch (const EDatabaseError& e) {
        c.err() << e.message() << Qt::endl;
        return Failed;
    }
}

int WithFolderTree(Context& c, const std::function<int(TConnInfo&, TFolderTree&)>& work) {
    // The flag is set before the database is opened and is not reset, so every Report call later
    // in the run sends notices to standard error.
    c.console.noticesOnErr = true;
    return WithProductDatabase(c, [&work](TConnInfo& conn) {
        TFolderTree tree;
        LoadFolderTree(conn, tree, nullptr, nullptr);
        return work(conn, tree);
    });
}

bool RefusedWithoutLogins(Context& c, const TConnInfo& conn) {
    if (HasServerLogins(conn))
        return false;
    c.err() << NoLoginsText() << Qt::endl;
    return true;
}

// Examples: "a<tab>b" becomes "a\tb", U+0001 becomes "\x01" and DEL becomes "\x7f". reserve covers
// only the unescaped size, so escapes grow the string.
QString PlainField(const QString& text) {
    QString field;
    field.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == u'\t')
            field += QStringLiteral("\\t");
        else if (ch == u'\n')
            field += QStringLiteral("\\n");
        else if (ch == u'\r')
            field += QStringLiteral("\\r");
        else if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            field += QStringLiteral("\\x%1").arg(ch.unicode(), 2, 16, QChar(u'0'));
        else
            field += ch;
    }
    return field;
}

const char PlainFieldHelp[] = " In the lines, tabs, line breaks and other control characters in a text are written "
                              "as \\t, \\n, \\r or \\xHH; --json gives the texts exactly.";

std::optional<qint32> NumberArgument(Context& c, const QString& text, const QString& what) {
    bool ok = false;
    // A number outside the qint32 range also makes ok false, so "99999999999" is refused like
    // "12x".
    const qint32 number = text.toInt(&ok);
    if (ok)
        return number;
    c.err() << what << " must be a whole number, not \"" << text << "\"." << Qt::endl;
    return std::nullopt;
}

const char NewPasswordHelp[] =
    "The new password of the login comes from the environment variable QPW_NEW_PASSWORD, or with\n"
    "--new-password-stdin from a line of standard input: the first line, or the second when --password-stdin\n"
    "takes the first for the administrator's password. It is never accepted on the command line.";

namespace {
const QString NewPasswordStdin = QStringLiteral("new-password-stdin");
const char NewPasswordVariable[] = "QPW_NEW_PASSWORD";
} // namespace

bool NewPasswordGiven(Context& c) {
    // A QPW_NEW_PASSWORD that is set but empty still counts as given.
    if (c.parser.isSet(NewPasswordStdin) || qEnvironmentVariableIsSet(NewPasswordVariable))
        return true;
    c.err() << "The new password is missing: set " << NewPasswordVariable << " or give --" << NewPasswordStdin << "."
            << Qt::endl;
    return false;
}

std::optional<QString> ReadNewPassword(Context& c) {
    if (!c.parser.isSet(NewPasswordStdin))
        return qEnvironmentVariable(NewPasswordVariable);
    const QString line = c.console.in.readLine();
    // readLine gives a null string only at the end of input. An empty line is not null and yields
    // an empty password.
    if (line.isNull())
        c.err() << "--" << NewPasswordStdin << ": standard input has no line left for the new password." << Qt::endl;
    return line.isNull() ? std::nullopt : std::optional(line);
}

void Console::endProgressLine() {
    // The newline is written only when a rewritten line is open, so calling this twice adds one
    // line break at most.
    if (progressLineOpen)
        err << Qt::endl;
    progressLineOpen = false;
}

void LineProgress::setPosition(int position) {
    QTextStream& err = FConsole.err;
    // Without a terminal, each step is a whole line such as "Creating the tables: 3/10". On a
    // terminal, "\r" rewrites the line and flush shows it without a newline, which is still owed.
    if (!FConsole.errIsTerminal) {
        err << FWhat << ": " << position << "/" << FTotal << Qt::endl;
        return;
    }
    err << "\r" << FWhat << ": " << position << "/" << FTotal << Qt::flush;
    FConsole.progressLineOpen = true;
}

void LineProgress::finish() { FConsole.endProgressLine(); }

int Report(Console& console, const TCommandResult& result) {
    for (const TCommandMessage& message : result.Messages) {
        // Closing the progress line first keeps a message from being appended to "x: 3/10".
        console.endProgressLine();
        const bool notice = message.Kind == TMessageKind::Notice;
        // Any kind other than Notice, such as an error or a warning, goes to err; the details go
        // to the same stream.
        QTextStream& to = notice && !console.noticesOnErr ? console.out : console.err;
        to << QString(message.Text).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
        if (!message.Details.isEmpty())
            to << message.Details << Qt::endl;
    }
    // The exit code depends only on done(), not on which kinds of messages were printed.
    return result.done() ? Success : Failed;
}

} // namespace Admin
