#include "ConnectFailure.h"

#include "DbBackend.h"

#include "i18n/LanStr.h"
#include "support/StrFunc.h"

namespace {

// Each cause: its text as the second half of the sentence, and its marks in what MariaDB's client, FreeTDS, SQL
// Server and SQLite say. The built-in texts are the English language file's, so that the command line says it also
// where no language file lies. The marks are tried in this order: a message about a missing database or one the
// login may not use also speaks of the login, and a time-out is reported as a failed connection.
struct TCauseInfo {
    TConnectCause Cause;
    const char* Key;
    const char* English;
    QStringList Marks; // in lower case
};

const QList<TCauseInfo>& causes() {
    static const QList<TCauseInfo> all = {
        {TConnectCause::DatabaseMissing,
         "ConnectCauseNoDatabase",
         "the server has no database of that name; check the name, or create the database first.",
         {QStringLiteral("unknown database"), QStringLiteral("cannot open database")}},
        {TConnectCause::NoAccess,
         "ConnectCauseNoAccess",
         "the login has no right to use this database.",
         {QStringLiteral("to database '")}},
        {TConnectCause::LoginRefused,
         "ConnectCauseLoginRefused",
         "the server refused the login; check the user name and the password.",
         {QStringLiteral("access denied for user"), QStringLiteral("login failed")}},
        {TConnectCause::TimedOut,
         "ConnectCauseTimeout",
         "the server did not answer in time; it may be out of reach from here, or too busy.",
         {QStringLiteral("timeout expired"), QStringLiteral("timed out"), QStringLiteral("system error: 110"),
          QStringLiteral("(110)")}},
        {TConnectCause::UnknownHost,
         "ConnectCauseUnknownHost",
         "no computer of that name is known; check the server's name.",
         {QStringLiteral("unknown host"), QStringLiteral("unknown server host"), QStringLiteral("unknown mysql server"),
          QStringLiteral("name or service not known")}},
        {TConnectCause::Refused,
         "ConnectCauseRefused",
         "nothing answers there; the server may be stopped, listen on another port or be behind a firewall.",
         {QStringLiteral("adaptive server is unavailable"), QStringLiteral("can't connect to"),
          QStringLiteral("connection refused")}},
        {TConnectCause::FileUnreadable,
         "ConnectCauseFileUnreadable",
         "the file cannot be opened; check that its folder exists and that you may read and write there.",
         {QStringLiteral("unable to open database file")}},
        {TConnectCause::NotSQLiteFile,
         "ConnectCauseNotSQLite",
         "it is not an SQLite database file.",
         {QStringLiteral("file is not a database")}},
        {TConnectCause::Other, "ConnectCauseOther", "the driver's own message gives the reason.", {}},
    };
    return all;
}

QString causeText(TConnectCause cause) {
    for (const TCauseInfo& info : causes())
        if (info.Cause == cause)
            return GetLanStr(QLatin1String(info.Key), QString::fromUtf8(info.English));
    return QString();
}

// The sentence about the database with the reason in its second half.
QString sentence(const TDBInfo& d, const QString& reason) {
    if (!IsServerType(d.DBType, true))
        return FormatText(
            GetLanStr(QStringLiteral("ConnectFileFailed"), QStringLiteral("Cannot open the database file \"%s\": %s")),
            {d.DBName, reason});
    const qint32 port = d.Port > 0 ? d.Port : DefaultPort(d.DBType);
    return FormatText(
        GetLanStr(QStringLiteral("ConnectServerFailed"),
                  QStringLiteral("Cannot connect to the %s database \"%s\" on the server %s, port %s: %s")),
        {GetProviderName(d), d.DBName, d.ServerName, QString::number(port), reason});
}

} // namespace

TConnectCause ConnectCauseOf(const QString& engineText) {
    const QString text = engineText.toLower();
    for (const TCauseInfo& info : causes())
        for (const QString& mark : info.Marks)
            if (text.contains(mark))
                return info.Cause;
    return TConnectCause::Other;
}

QString TOpenError::joined() const { return Details.isEmpty() ? Text : Text + u'\n' + Details; }

TOpenError DescribeConnectFailure(const TDBInfo& d, const EDatabaseError& error) {
    // A file that is no SQLite file never reaches a driver: the console refuses it by itself.
    if (d.engine() == TDbEngine::AccessFile)
        return {sentence(d, causeText(TConnectCause::NotSQLiteFile)), QString()};
    // A server that stopped answering: the time-out the user can change is the reason.
    if (error.timedOut())
        return {sentence(d, QueryTimeoutText()), error.engineText()};
    // The console's own refusals (a value the driver cannot take, a missing driver) are plain already.
    if (error.engineText().isEmpty())
        return {sentence(d, error.message()), QString()};
    return {sentence(d, causeText(ConnectCauseOf(error.engineText()))), error.engineText()};
}

TOpenError DescribeMissingFile(const TDBInfo& d) {
    return {FormatText(GetLanStr(QStringLiteral("FileNotFound"), QStringLiteral("The file \"%s\" was not found.")),
                       {d.DBName}),
            QString()};
}
