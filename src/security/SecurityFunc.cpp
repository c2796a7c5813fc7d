#include "SecurityFunc.h"

#include "i18n/LanStr.h"
#include "support/Cipher.h"
#include "support/StrFunc.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>
#include <utility>

namespace {

QString& currentRoleName() {
    static QString name = QStringLiteral("ROLEPAPERWELL");
    return name;
}

// Login and role statements commit a MariaDB transaction on their own and are refused inside one by SQL Server.
void requireNoTransaction(TConnInfo& c) {
    if (c.Conn->inTransaction())
        throw EDatabaseError(QStringLiteral("Logins and roles cannot be changed while a transaction is open."));
}

// The console never creates, drops, grants or revokes a reserved login, whoever asks.
void requireNotReserved(const TConnInfo& c, const QString& login) {
    if (IsReservedLogin(login, c.DBInfo.DBType))
        throw EDatabaseError(FormatText(GetLanStr(QStringLiteral("ReservedLoginsLeftAlone")), {login}));
}

void exec(TConnInfo& c, const QString& sql, const QVariantList& params = {}) { ExecSQLText(c, sql, false, params); }

// ---------------------------------------------------------------------------------------------------------------
// SQL Server

QString sqlServerName(const QString& name) { return u'[' + QString(name).replace(u']', QLatin1String("]]")) + u']'; }

using TProcParams = QList<std::pair<QString, QVariant>>;

void execProc(TConnInfo& c, const QString& name, const TProcParams& params) { c.Conn->execProcedure(name, params); }

// Runs the procedure and tells whether its first result has a row.
bool procAnswers(TConnInfo& c, const QString& name, const TProcParams& params) {
    return !c.Conn->execProcedure(name, params).Rows.isEmpty();
}

// ---------------------------------------------------------------------------------------------------------------
// MariaDB

QString mariaName(const QString& name) { return u'`' + QString(name).replace(u'`', QLatin1String("``")) + u'`'; }

// A string literal for a statement that takes no parameters. The connection runs with NO_BACKSLASH_ESCAPES, so a
// backslash is a plain character; should a session lack that mode, backslashes are doubled as well.
QString mariaLiteral(TConnInfo& c, const QString& text) {
    QString s = QString(text).replace(u'\'', QLatin1String("''"));
    if (s.contains(u'\\')) {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, QStringLiteral("select @@SESSION.sql_mode as m"), false);
        if (!q.asString(QStringLiteral("m")).contains(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive))
            s.replace(u'\\', QLatin1String("\\\\"));
    }
    return u'\'' + s + u'\'';
}

// MariaDB keeps account names in a three-byte character set and drops trailing blanks: a character beyond the
// Basic Multilingual Plane turns into "?" and "ann " means "ann". Such a login would name another account, so it is
// refused before any statement, as is an empty name (the anonymous account).
void checkAccountName(const QString& login) {
    bool ok = !login.trimmed().isEmpty() && !login.back().isSpace() && !login.contains(QChar(0));
    for (QChar ch : login)
        ok = ok && !ch.isSurrogate();
    if (!ok)
        throw EDatabaseError(QStringLiteral("\"%1\" cannot be used as a MariaDB account name.").arg(login));
}

// The account 'login'@'%' of a product user.
QString mariaAccount(TConnInfo& c, const QString& login) {
    checkAccountName(login);
    return mariaLiteral(c, login) + QStringLiteral("@'%'");
}

// What MariaDB keeps of a password for mysql_native_password: "*" and the upper-case hexadecimal SHA-1 of the SHA-1
// of the password's bytes, which are UTF-8 as the connection runs in utf8mb4 (the client logs in with the same
// bytes); no password is kept empty. Account statements carry this form in place of the password, so that a server
// that writes its statements to the general log, the binary log or the process list never shows the password.
QString mariaPasswordHash(const QString& password) {
    if (password.isEmpty())
        return QString();
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return u'*' + QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
}

// " IDENTIFIED BY PASSWORD '<hash>'" of an account statement.
QString identifiedBy(TConnInfo& c, const QString& password) {
    return QStringLiteral(" IDENTIFIED BY PASSWORD ") + mariaLiteral(c, mariaPasswordHash(password));
}

// The session's own account keeps its password for mysql_native_password, unless the first way it authenticates is
// another plugin (ed25519 keeps a hash of its own and refuses that one). Its own definition is one statement every
// account may run.
bool ownAccountTakesNativeHash(TConnInfo& c) {
    static const QRegularExpression firstPlugin(QStringLiteral("IDENTIFIED VIA (\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const TDbResult definition = c.Conn->exec(QStringLiteral("SHOW CREATE USER CURRENT_USER"), {});
    const QString text = definition.Rows.isEmpty() ? QString() : definition.Rows.first().value(0).toString();
    const QRegularExpressionMatch via = firstPlugin.match(text);
    return !via.hasMatch() || via.captured(1).compare(QLatin1String("mysql_native_password"), Qt::CaseInsensitive) == 0;
}

// The password of the session's own account, whatever its host: MariaDB lets every session set its own without
// asking for the old one, and without the CREATE USER right that ALTER USER needs. An account of another plugin can
// only be given the password itself, for the server to derive its plugin's form.
void setOwnMariaPassword(TConnInfo& c, const QString& password) {
    if (ownAccountTakesNativeHash(c))
        exec(c, QStringLiteral("SET PASSWORD = ") + mariaLiteral(c, mariaPasswordHash(password)));
    else
        exec(c, QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(mariaLiteral(c, password)));
}

bool mariaRowExists(TConnInfo& c, const QString& sql, const QVariantList& params) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, sql, false, params);
    return q.recordCount() > 0;
}

// Revokes whatever the role holds on the connection's database: its rights on each table, and on the database as a
// whole should someone have granted them.
void revokeMariaRoleRights(TConnInfo& c) {
    const QString role = mariaName(RoleName());
    const QString db = mariaName(c.DBInfo.DBName);
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select Table_name from mysql.tables_priv where User=? and Host='' and binary Db=?"),
                false, {RoleName(), c.DBInfo.DBName});
    for (; !q.eof(); q.next())
        exec(c, QStringLiteral("REVOKE ALL ON %1.%2 FROM %3")
                    .arg(db, mariaName(q.asString(QStringLiteral("Table_name"))), role));
    if (mariaRowExists(c, QStringLiteral("select Db from mysql.db where User=? and Host='' and binary Db=?"),
                       {RoleName(), c.DBInfo.DBName}))
        exec(c, QStringLiteral("REVOKE ALL ON %1.* FROM %2").arg(db, role));
}

// The role holds some right beyond the bare USAGE that every role has: on another database, globally, or another
// role granted to it.
bool mariaRoleHoldsRights(TConnInfo& c) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("SHOW GRANTS FOR %1").arg(mariaName(RoleName())), false);
    for (; !q.eof(); q.next())
        if (!q.asString(QStringLiteral("Grants for ") + RoleName())
                 .startsWith(QLatin1String("GRANT USAGE ON *.* TO "), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString RoleName() { return currentRoleName(); }

QString SetRoleName(const QString& name) {
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("a role name must be a plain identifier");
    return std::exchange(currentRoleName(), name);
}

bool HasServerLogins(const TConnInfo& c) { return c.DBInfo.hasLogins(); }

bool IsReservedLogin(const QString& login, qint8 dbType) {
    const QString l = login.toLower();
    switch (dbType) {
    case dbtSQLServer:
        return l == QLatin1String("sa") || l == QLatin1String("administrator");
    case dbtMySQL:
        return l == QLatin1String("root") || l == QLatin1String("mariadb.sys") || l == QLatin1String("mysql");
    default:
        return false;
    }
}

void UseDatabase(TConnInfo& c, const QString& dbName) {
    switch (c.engine()) {
    case TDbEngine::SqlServer:
        exec(c, QStringLiteral("Use %1").arg(sqlServerName(dbName)));
        break;
    case TDbEngine::MySql:
        exec(c, QStringLiteral("USE %1").arg(mariaName(dbName)));
        break;
    default:
        break;
    }
}

bool DBUserExists(TConnInfo& c, const QString& login) {
    try {
        switch (c.engine()) {
        case TDbEngine::SqlServer:
            return procAnswers(c, QStringLiteral("sp_helpuser;1"), {{QStringLiteral("@name_in_db"), login}});
        case TDbEngine::MySql:
            checkAccountName(login);
            return mariaRowExists(c,
                                  QStringLiteral("select Role from mysql.roles_mapping "
                                                 "where User=? and Host='%' and Role=?"),
                                  {login, RoleName()});
        default:
            return false;
        }
    } catch (const EDatabaseError&) {
    }
    return false;
}

bool LoginExists(TConnInfo& c, const QString& login) {
    try {
        switch (c.engine()) {
        case TDbEngine::SqlServer:
            return procAnswers(c, QStringLiteral("sp_helplogins;1"), {{QStringLiteral("@LoginNamePattern"), login}});
        case TDbEngine::MySql:
            checkAccountName(login);
            return mariaRowExists(c,
                                  QStringLiteral("select User from mysql.user "
                                                 "where User=? and Host='%' and is_role='N'"),
                                  {login});
        default:
            return false;
        }
    } catch (const EDatabaseError&) {
    }
    return false;
}

void AddLogin(TConnInfo& c, const QString& login, const QString& password) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    if (engine == TDbEngine::SqlServer)
        execProc(c, QStringLiteral("sp_addlogin;1"),
                 {{QStringLiteral("@loginame"), login}, {QStringLiteral("@passwd"), password}});
    else {
        const QString account = mariaAccount(c, login);
        exec(c, QStringLiteral("CREATE USER ") + account + identifiedBy(c, password));
    }
}

void DropServerLogin(TConnInfo& c, const QString& login) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    if (engine == TDbEngine::SqlServer)
        execProc(c, QStringLiteral("sp_droplogin;1"), {{QStringLiteral("@loginame"), login}});
    else
        exec(c, QStringLiteral("DROP USER %1").arg(mariaAccount(c, login)));
}

void GrantDBAccess(TConnInfo& c, const QString& login, const QString& dbName) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    if (engine == TDbEngine::SqlServer) {
        execProc(c, QStringLiteral("sp_grantdbaccess;1"), {{QStringLiteral("@loginame"), login}});
        UseDatabase(c, dbName);
        exec(
            c,
            QStringLiteral("Exec sp_addrolemember '%1',?").arg(QString(RoleName()).replace(u'\'', QLatin1String("''"))),
            {login});
    } else {
        const QString account = mariaAccount(c, login);
        exec(c, QStringLiteral("GRANT %1 TO %2").arg(mariaName(RoleName()), account));
        UseDatabase(c, dbName);
        exec(c, QStringLiteral("SET DEFAULT ROLE %1 FOR %2").arg(mariaName(RoleName()), account));
    }
}

void RevokeDBAccess(TConnInfo& c, const QString& login) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    if (engine == TDbEngine::SqlServer) {
        // sp_revokedbaccess names its one parameter @name_in_db.
        execProc(c, QStringLiteral("sp_revokedbaccess;1"), {{QStringLiteral("@name_in_db"), login}});
    } else {
        const QString account = mariaAccount(c, login);
        exec(c, QStringLiteral("REVOKE %1 FROM %2").arg(mariaName(RoleName()), account));
        exec(c, QStringLiteral("SET DEFAULT ROLE NONE FOR %1").arg(account));
    }
}

std::optional<QString> AddRole(TConnInfo& c) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return std::nullopt;
    requireNoTransaction(c);
    try {
        if (engine == TDbEngine::SqlServer)
            exec(c, QStringLiteral("exec sp_AddRole %1").arg(RoleName()));
        else
            exec(c, QStringLiteral("CREATE ROLE %1").arg(mariaName(RoleName())));
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return std::nullopt;
}

void GrantRoleRights(TConnInfo& c, const QStringList& tables) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    // The rights go to the role alone: the product's users reach the tables through it, nobody else.
    for (const QString& table : tables) {
        if (engine == TDbEngine::SqlServer)
            exec(c, QStringLiteral("grant all on %1 to %2").arg(table, RoleName()));
        else
            exec(c, QStringLiteral("GRANT ALL ON %1.%2 TO %3")
                        .arg(mariaName(c.DBInfo.DBName), mariaName(table.toLower()), mariaName(RoleName())));
    }
}

std::optional<QString> CreateRole(TConnInfo& c, const QStringList& tables) {
    const std::optional<QString> refusal = AddRole(c);
    GrantRoleRights(c, tables);
    return refusal;
}

bool RoleHoldsRights(TConnInfo& c, const QStringList& tables) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return true;
    TMyQuery q(*c.Conn);
    if (engine == TDbEngine::SqlServer)
        OpenSQLText(q,
                    QStringLiteral("select distinct object_name(major_id) as t from sys.database_permissions "
                                   "where class=1 and grantee_principal_id=DATABASE_PRINCIPAL_ID(?)"),
                    false, {RoleName()});
    else
        OpenSQLText(q,
                    QStringLiteral("select Table_name as t from mysql.tables_priv where User=? and Host='' and "
                                   "binary Db=?"),
                    false, {RoleName(), c.DBInfo.DBName});
    QSet<QString> granted;
    for (; !q.eof(); q.next())
        granted.insert(q.asString(QStringLiteral("t")).toLower());
    for (const QString& table : tables)
        if (!granted.contains(table.toLower()))
            return false;
    return true;
}

TRoleDrop DropRole(TConnInfo& c) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return TRoleDrop::Dropped;
    requireNoTransaction(c);
    if (engine == TDbEngine::SqlServer) {
        exec(c, QStringLiteral("exec sp_DropRole %1").arg(RoleName()));
        return TRoleDrop::Dropped;
    }
    revokeMariaRoleRights(c);
    if (mariaRoleHoldsRights(c))
        return TRoleDrop::KeptForOtherDatabases;
    exec(c, QStringLiteral("DROP ROLE %1").arg(mariaName(RoleName())));
    return TRoleDrop::Dropped;
}

void ChangeLoginPassword(TConnInfo& c, const QString& login, const QString& oldPassword, bool transform,
                         const QString& newPassword) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    const bool asTyped = IsReservedLogin(login, c.DBInfo.DBType) || !transform;
    const QString oldPwd = asTyped ? oldPassword : EncryptPassword(oldPassword);
    const QString newPwd = asTyped ? newPassword : EncryptPassword(newPassword);
    if (engine == TDbEngine::SqlServer) {
        if (!oldPassword.isEmpty())
            exec(c, QStringLiteral("exec sp_password ?,?"), {oldPwd, newPwd});
        else
            exec(c, QStringLiteral("exec sp_password null,?,?"), {newPwd, login});
        return;
    }
    if (!oldPassword.isEmpty())
        setOwnMariaPassword(c, newPwd);
    else {
        const QString account = mariaAccount(c, login);
        exec(c, QStringLiteral("ALTER USER ") + account + identifiedBy(c, newPwd));
    }
}

void ChangeOwnLoginPassword(TConnInfo& c, const QString& oldPassword, const QString& newPassword) {
    if (c.engine() == TDbEngine::MySql) {
        requireNoTransaction(c);
        setOwnMariaPassword(c, newPassword);
    } else {
        ChangeLoginPassword(c, c.DBInfo.UserName, oldPassword, false, newPassword);
    }
}
