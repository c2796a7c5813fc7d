#include "CommandBase.h"

#include "db/DBConnPoolFunc.h"
#include "schema/ProductCheck.h"

#include <QFileInfo>

namespace Admin {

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

QList<QCommandLineOption> ConnectionOptions() {
    return {{QStringLiteral("type"), QString(), QStringLiteral("engine")},
            {QStringLiteral("server"), QString(), QStringLiteral("name")},
            {QStringLiteral("port"), QString(), QStringLiteral("number")},
            {QStringLiteral("database"), QString(), QStringLiteral("name")},
            {QStringLiteral("user"), QString(), QStringLiteral("name")},
            {QStringLiteral("password-stdin"), QString()}};
}

namespace {

std::optional<qint8> typeFrom(const QString& type) {
    if (type == QLatin1String("mssql"))
        return dbtSQLServer;
    if (type == QLatin1String("mysql") || type == QLatin1String("mariadb"))
        return dbtMySQL;
    if (type == QLatin1String("sqlite") || type.isEmpty())
        return dbtAccess;
    return std::nullopt;
}

} // namespace

std::optional<TDBInfo> DatabaseFrom(Context& c) {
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
    if (d.DBType == dbtAccess) {
        d.SqliteFormat = IsSQLiteFile(d.DBName);
        d.DBName = QFileInfo(d.DBName).absoluteFilePath();
        return d;
    }
    d.ServerName = c.parser.value(QStringLiteral("server"));
    d.UserName = c.parser.value(QStringLiteral("user"));
    bool ok = true;
    const QString port = c.parser.value(QStringLiteral("port"));
    d.Port = port.isEmpty() ? DefaultPort(d.DBType) : port.toInt(&ok);
    if (!ok || d.Port <= 0 || d.Port > 65535) {
        c.err() << "--port must be a port number." << Qt::endl;
        return std::nullopt;
    }
    d.UserPassword = c.parser.isSet(QStringLiteral("password-stdin")) ? c.console.in.readLine()
                                                                      : qEnvironmentVariable("QPW_PASSWORD");
    return d;
}

TConnInfoPtr OpenDatabase(Context& c, bool mustExist, int& code) {
    auto d = DatabaseFrom(c);
    if (!d) {
        code = UsageError;
        return nullptr;
    }
    TConnInfoPtr conn = AddConnInfo(*d, QString(), true);
    QString error;
    if (!OpenDB(conn, *d, {.RecordHistory = true, .MustExist = mustExist}, error)) {
        c.err() << error << Qt::endl;
        code = Failed;
        return nullptr;
    }
    code = Success;
    return conn;
}

TConnInfoPtr OpenProductDatabase(Context& c, int& code, bool anyVersion) {
    TConnInfoPtr conn = OpenDatabase(c, true, code);
    if (!conn)
        return nullptr;
    const TProductCheck check = CheckProductDatabase(*conn);
    const bool usable = check.State == TProductState::Usable ||
                        (anyVersion && check.State != TProductState::NotProduct && check.Version != 0);
    if (usable)
        return conn;
    // A product table without a readable version mark is no product database either.
    const TProductState said = check.Version == 0 ? TProductState::NotProduct : check.State;
    c.err() << ProductStateMessage(said) << Qt::endl;
    code = Failed;
    return nullptr;
}

void LineProgress::setPosition(int position) {
    QTextStream& err = FConsole.err;
    if (FConsole.errIsTerminal)
        err << "\r";
    err << FWhat << ": " << position << "/" << FTotal;
    if (FConsole.errIsTerminal)
        err << Qt::flush;
    else
        err << Qt::endl;
    FWritten = true;
}

void LineProgress::finish() {
    // On a terminal the line that was rewritten in place ends now.
    if (FConsole.errIsTerminal && FWritten)
        FConsole.err << Qt::endl;
}

ConsoleMessages::ConsoleMessages(Console& console) {
    FPrevious = SetMsgPresenter([&console](const MsgRequest& r) {
        QTextStream& to = (r.icon == MsgIcon::Error || r.icon == MsgIcon::Warning) ? console.err : console.out;
        to << QString(r.text).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
        return r.buttons == MsgButtons::Ok || r.buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
    });
}

ConsoleMessages::~ConsoleMessages() { SetMsgPresenter(FPrevious); }

} // namespace Admin
