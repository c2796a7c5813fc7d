/*
 * Carries out single login, database-user and role operations for SQL Server and MariaDB. Each
 * function branches on the connection's engine and does nothing, or answers false, where the
 * connection has no server logins. Statements go through exec, execProc and OpenQuery, while
 * MariaDB quoting, hashing and role bookkeeping are left to the Maria helpers. The changing
 * operations call requireNoTransaction first, and requireNotReserved too when they name a login,
 * so both throw before any statement runs. The product's role name lives in one function-local
 * static, and TLoginLock ties a MariaDB named lock to its own lifetime.
 */
#include "SecurityFunc.h"

#include "MariaAccounts.h"

#include "i18n/LanStr.h"
#include "support/Cipher.h"
#include "support/StrFunc.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>
#include <utility>

namespace {

// Built on first use; every caller shares this one instance, which SetRoleName replaces.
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

// The procedure's result is dropped; procAnswers is the variant that looks at it.
void execProc(TConnInfo& c, const QString& name, const TProcParams& params) { c.Conn->execProcedure(name, params); }

// Runs the procedure and tells whether its first result has a row.
// The members of the role, with their server logins, for a statement to finish ("where r.name=?" is the role).
const QString SqlServerMembersFrom =
    QStringLiteral("from sys.database_role_members m join sys.database_principals r on "
                   "r.principal_id=m.role_principal_id join sys.database_principals u on "
                   "u.principal_id=m.member_principal_id join sys.server_principals l on l.sid=u.sid where r.name=?");

// DBUserExists and LoginExists take a non-empty first result as the name's existence.
bool procAnswers(TConnInfo& c, const QString& name, const TProcParams& params) {
    return !c.Conn->execProcedure(name, params).Rows.isEmpty();
}

// ---------------------------------------------------------------------------------------------------------------
// MariaDB

// The session's own account keeps its password for mysql_native_password, unless the first way it authenticates is
// another plugin (ed25519 keeps a hash of its own and refuses that one). Its own definition is one statement every
// account may run.
bool ownAccountTakesNativeHash(TConnInfo& c) {
    // Compiled once and matched without regard to letter case; the capture is the name of the
    // first plugin after VIA.
    static const QRegularExpression firstPlugin(QStringLiteral("IDENTIFIED VIA (\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const TDbResult definition = c.Conn->exec(QStringLiteral("SHOW CREATE USER CURRENT_USER"), {});
    // With no row the text is empty and nothing matches, so the native hash is chosen.
    const QString text = definition.Rows.isEmpty() ? QString() : definition.Rows.first().value(0).toString();
    const QRegularExpressionMatch via = firstPlugin.match(text);
    // A definition with "IDENTIFIED VIA ed25519" captures ed25519 and gives false. A definition
    // with only "IDENTIFIED BY PASSWORD" has no VIA and gives true.
    return !via.hasMatch() || via.captured(1).compare(QLatin1String("mysql_native_password"), Qt::CaseInsensitive) == 0;
}

// The password of the session's own account, whatever its host: MariaDB lets every session set its own without
// asking for the old one, and without the CREATE USER right that ALTER USER needs. An account of another plugin can
// only be given the password itself, for the server to derive its plugin's form.
void setOwnMariaPassword(TConnInfo& c, const QString& password) {
    // The native branch sends only the hash. The other branch sends the password inside PASSWORD()
    // for the server to derive its form.
    if (ownAccountTakesNativeHash(c))
        exec(c, QStringLiteral("SET PASSWORD = ") + Maria::Literal(c, Maria::PasswordHash(password)));
    else
        exec(c, QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(Maria::Literal(c, password)));
}

// " IDENTIFIED BY PASSWORD '<hash>'" of an account statement.
QString identifiedBy(TConnInfo& c, const QString& password) {
    // Starts with a blank so that it can be appended to an account statement (AddLogin,
    // ChangeLoginPassword).
    return QStringLiteral(" IDENTIFIED BY PASSWORD ") + Maria::Literal(c, Maria::PasswordHash(password));
}

} // namespace

QString RoleName() { return currentRoleName(); }

QString SetRoleName(const QString& name) {
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*")));
    // Checked before anything changes, so a refused name leaves the current one in place. For
    // example, "1abc", "a-b" and "" all throw.
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("a role name must be a plain identifier");
    // std::exchange stores the new name and returns the old one, so that the caller can put it
    // back.
    return std::exchange(currentRoleName(), name);
}

bool HasServerLogins(const TConnInfo& c) { return c.DBInfo.hasLogins(); }

// On SQL Server any non-empty name passes; MariaDB's rules are those of Maria::IsAccountName.
bool CanBeLogin(const TConnInfo& c, const QString& login) {
    return c.engine() == TDbEngine::MySql ? Maria::IsAccountName(login) : !login.isEmpty();
}

bool IsReservedLogin(const QString& login, qint8 dbType) {
    // Lower-cased once, so "SA" and "Root" match as well. Any type code other than the two below,
    // files included, gives false.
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

QString DatabaseRoleName(const TConnInfo& c) {
    switch (c.engine()) {
    case TDbEngine::SqlServer:
        return RoleName();
    case TDbEngine::MySql:
        return Maria::DatabaseRole(c.DBInfo.DBName);
    default:
        return QString();
    }
}

QString LoginKey(const TConnInfo& c, const QString& login) {
    // SQL Server compares login names without regard to letter case; MariaDB account names are exact.
    return c.engine() == TDbEngine::SqlServer ? login.toLower() : login;
}

bool IsConnectionLogin(const TConnInfo& c, const QString& login) {
    // Files have no logins, so nothing is their connection's login. Both sides go through
    // LoginKey, so "Admin" matches "admin" on SQL Server only.
    return c.DBInfo.hasLogins() && LoginKey(c, login) == LoginKey(c, c.DBInfo.UserName);
}

// The answers that need no question come first. Reserved logins and the connection's own therefore
// never reach the server, and a reserved login is Reserved even when it is the connection's.
TAccountOwner AccountOwner(TConnInfo& c, const QString& login) {
    if (!c.DBInfo.hasLogins())
        return TAccountOwner::Missing;
    if (IsReservedLogin(login, c.DBInfo.DBType))
        return TAccountOwner::Reserved;
    if (IsConnectionLogin(c, login))
        return TAccountOwner::Administrator;
    const bool sqlServer = c.engine() == TDbEngine::SqlServer;
    bool exists = false;
    bool member = false;
    if (sqlServer) {
        // The three parameters bind in order: the login for the server_principals count,
        // RoleName() for the r.name=? that ends SqlServerMembersFrom, and the login again for
        // l.name=?. A login "bob" whose user is in the role gives logins=1 and members=1, so
        // Owned.
        TMyQuery q = OpenQuery(c,
                               QStringLiteral("select (select count(*) from sys.server_principals where name=?) as "
                                              "logins, (select count(*) ") +
                                   SqlServerMembersFrom + QStringLiteral(" and l.name=?) as members"),
                               {login, RoleName(), login});
        exists = q.asInteger(QStringLiteral("logins")) > 0;
        member = q.asInteger(QStringLiteral("members")) > 0;
    } else {
        exists = Maria::AccountExists(c, login);
        // HoldsRole is asked only for an account that exists; a missing one stays Missing.
        member = exists && Maria::HoldsRole(c, login, DatabaseRoleName(c));
    }
    if (!exists)
        return TAccountOwner::Missing;
    return member ? TAccountOwner::Owned : TAccountOwner::Foreign;
}

QStringList MissingLoginRights(TConnInfo& c) {
    switch (c.engine()) {
    case TDbEngine::MySql:
        return Maria::MissingLoginRights(c, DatabaseRoleName(c));
    case TDbEngine::SqlServer: {
        TMyQuery q =
            OpenQuery(c,
                      QStringLiteral("select HAS_PERMS_BY_NAME(null,null,'ALTER ANY LOGIN') as alter_any_login, "
                                     "HAS_PERMS_BY_NAME(db_name(),'DATABASE','ALTER ANY USER') as "
                                     "alter_any_user, HAS_PERMS_BY_NAME(?,'ROLE','ALTER') as alter_role"),
                      {RoleName()});
        QStringList missing;
        // Any value but 1 counts as missing, so a right the server does not confirm is reported.
        if (q.asInteger(QStringLiteral("alter_any_login")) != 1)
            missing.append(QStringLiteral("ALTER ANY LOGIN"));
        if (q.asInteger(QStringLiteral("alter_any_user")) != 1)
            missing.append(QStringLiteral("ALTER ANY USER"));
        if (q.asInteger(QStringLiteral("alter_role")) != 1)
            missing.append(QStringLiteral("ALTER ON ROLE::") + sqlServerName(RoleName()));
        return missing;
    }
    default:
        return {};
    }
}

namespace {

// The server is a node of a Galera cluster: its nodes share no named locks, and MariaDB refuses GET_LOCK there.
bool inGaleraCluster(TConnInfo& c) {
    // No row, as on a server without the variable, gives false, and the lock is then taken.
    const TMyQuery q = OpenQuery(c, QStringLiteral("show variables like 'wsrep_on'"));
    return !q.eof() && q.asString(QStringLiteral("Value")).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

} // namespace

TLoginLock::TLoginLock(TConnInfo& c, const QString& login) : FConn(c) {
    // Returning here leaves FHeld at its true default and FName empty. held() then answers yes,
    // and the destructor sends nothing.
    if (c.engine() != TDbEngine::MySql || inGaleraCluster(c))
        return;
    // A login is the server's, not a database's, and so is its lock. The server keeps lock names short: the name
    // holds a digest of the login.
    const QString name =
        QStringLiteral("paperwell login ") +
        QString::fromLatin1(QCryptographicHash::hash(login.toUtf8(), QCryptographicHash::Sha1).toHex());
    // The name is the 16-character prefix plus 40 hex digits of SHA-1, so 56 characters whatever
    // the login's length. With timeout 0, get_lock answers at once, and 1 means this session got
    // the lock.
    FHeld = OpenQuery(c, QStringLiteral("select get_lock(?, 0) as got"), {name}).asInteger(QStringLiteral("got")) == 1;
    // FName is set only for a lock this session got, so the destructor never releases another
    // session's lock.
    if (FHeld)
        FName = name;
}

TLoginLock::~TLoginLock() {
    if (FName.isEmpty())
        return;
    try {
        // The released flag is not read; only EDatabaseError is caught, since a destructor must
        // not throw it.
        OpenQuery(FConn, QStringLiteral("select release_lock(?) as released"), {FName});
    } catch (const EDatabaseError&) {
        // A connection that is gone has let go of the lock with its session.
    }
}

void UseDatabase(TConnInfo& c, const QString& dbName) {
    switch (c.engine()) {
    case TDbEngine::SqlServer:
        // The name is bracketed here; MariaDB back-quotes it through Maria::QuotedName.
        exec(c, QStringLiteral("Use %1").arg(sqlServerName(dbName)));
        break;
    case TDbEngine::MySql:
        exec(c, QStringLiteral("USE %1").arg(Maria::QuotedName(dbName)));
        break;
    default:
        break;
    }
}

bool DBUserExists(TConnInfo& c, const QString& login) {
    switch (c.engine()) {
    case TDbEngine::SqlServer:
        return procAnswers(c, QStringLiteral("sp_helpuser;1"), {{QStringLiteral("@name_in_db"), login}});
    case TDbEngine::MySql:
        // The account must both exist and hold the database's role.
        return Maria::AccountExists(c, login) && Maria::HoldsRole(c, login, DatabaseRoleName(c));
    default:
        return false;
    }
}

bool LoginExists(TConnInfo& c, const QString& login) {
    switch (c.engine()) {
    case TDbEngine::SqlServer:
        return procAnswers(c, QStringLiteral("sp_helplogins;1"), {{QStringLiteral("@LoginNamePattern"), login}});
    case TDbEngine::MySql:
        return Maria::AccountExists(c, login);
    default:
        return false;
    }
}

void AddLogin(TConnInfo& c, const QString& login, const QString& password) {
    const TDbEngine engine = c.engine();
    // Files return before the transaction and reserved checks, with no statement.
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    // SQL Server gets login and password as named procedure parameters. MariaDB gets one GRANT
    // naming the role, the account and the password hash, so the account never exists without the
    // role.
    if (engine == TDbEngine::SqlServer)
        execProc(c, QStringLiteral("sp_addlogin;1"),
                 {{QStringLiteral("@loginame"), login}, {QStringLiteral("@passwd"), password}});
    else
        exec(c, QStringLiteral("GRANT %1 TO ").arg(Maria::QuotedName(DatabaseRoleName(c))) + Maria::Account(c, login) +
                    identifiedBy(c, password));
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
        exec(c, QStringLiteral("DROP USER %1").arg(Maria::Account(c, login)));
}

void GrantDBAccess(TConnInfo& c, const QString& login, const QString& dbName) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    if (engine == TDbEngine::SqlServer) {
        // sp_grantdbaccess runs in whatever database is current, and the switch to dbName comes
        // only afterwards, before the role membership. The role name stands inside a quoted
        // literal, so its single quotes are doubled, while the login is bound.
        execProc(c, QStringLiteral("sp_grantdbaccess;1"), {{QStringLiteral("@loginame"), login}});
        UseDatabase(c, dbName);
        exec(
            c,
            QStringLiteral("Exec sp_addrolemember '%1',?").arg(QString(RoleName()).replace(u'\'', QLatin1String("''"))),
            {login});
    } else {
        const QString role = DatabaseRoleName(c);
        // Granting only when the role is not held lets a rerun pass without a second grant.
        if (!Maria::HoldsRole(c, login, role))
            exec(c, QStringLiteral("GRANT %1 TO %2").arg(Maria::QuotedName(role), Maria::Account(c, login)));
        UseDatabase(c, dbName);
        // Runs after the switch and whether or not the grant ran, so an account that already held
        // the role still gets its default role.
        Maria::RefreshDefaultRole(c, login);
    }
}

void CompleteDBAccess(TConnInfo& c, const QString& login) {
    // This test also excludes files, so no hasLogins check is needed.
    if (c.engine() != TDbEngine::MySql)
        return;
    requireNoTransaction(c);
    requireNotReserved(c, login);
    Maria::RefreshDefaultRole(c, login);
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
        // The account's own role lets go of the database first: should the work stop between the two, the account
        // still holds the role itself, is still this database's, and a rerun finishes. The other way round it would
        // reach the database through its own role while no longer counting as the database's.
        const QString role = DatabaseRoleName(c);
        Maria::LeaveCombiningRole(c, login, role);
        // Revoked only when held, so a rerun after an interruption does not fail on a role the
        // account no longer holds.
        if (Maria::HoldsRole(c, login, role))
            exec(c, QStringLiteral("REVOKE %1 FROM %2").arg(Maria::QuotedName(role), Maria::Account(c, login)));
        Maria::RefreshDefaultRole(c, login);
    }
}

bool AccountHoldsOtherRights(TConnInfo& c, const QString& login) {
    return c.engine() == TDbEngine::MySql && Maria::HoldsOtherRights(c, login);
}

QStringList DatabaseRoleMembers(TConnInfo& c) {
    switch (c.engine()) {
    case TDbEngine::SqlServer: {
        QStringList logins;
        // The role name is the one parameter, for r.name=?; each member row adds its server login.
        for (TMyQuery q = OpenQuery(c, QStringLiteral("select l.name as login ") + SqlServerMembersFrom, {RoleName()});
             !q.eof(); q.next())
            logins.append(q.asString(QStringLiteral("login")));
        return logins;
    }
    case TDbEngine::MySql:
        return Maria::RoleHolders(c, DatabaseRoleName(c));
    default:
        return {};
    }
}

bool LacksDefaultRole(TConnInfo& c, const QString& login) {
    return c.engine() == TDbEngine::MySql && Maria::LacksDefaultRole(c, login);
}

std::optional<QString> AddRole(TConnInfo& c) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return std::nullopt;
    requireNoTransaction(c);
    try {
        // Only EDatabaseError from the create statement is caught and returned.
        // requireNoTransaction runs outside the try, so its error still throws.
        if (engine == TDbEngine::SqlServer)
            exec(c, QStringLiteral("exec sp_AddRole %1").arg(RoleName()));
        else
            exec(c, QStringLiteral("CREATE ROLE %1").arg(Maria::QuotedName(DatabaseRoleName(c))));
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
        // One grant per table, and an empty list runs none. On MariaDB the table name is
        // lower-cased and qualified with the database name, so the grant lands on this database
        // whatever the current one is.
        if (engine == TDbEngine::SqlServer)
            exec(c, QStringLiteral("grant all on %1 to %2").arg(table, RoleName()));
        else
            exec(c, QStringLiteral("GRANT ALL ON %1.%2 TO %3")
                        .arg(Maria::QuotedName(c.DBInfo.DBName), Maria::QuotedName(table.toLower()),
                             Maria::QuotedName(DatabaseRoleName(c))));
    }
}

std::optional<QString> CreateRole(TConnInfo& c, const QStringList& tables) {
    // AddRole's refusal does not stop the grants. A grant failure throws out of here and the
    // refusal is lost. The move from the shared role runs last, once the own role holds its
    // rights.
    const std::optional<QString> refusal = AddRole(c);
    GrantRoleRights(c, tables);
    MoveFromSharedRole(c);
    return refusal;
}

bool RoleHoldsRights(TConnInfo& c, const QStringList& tables) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return true;
    TMyQuery q(*c.Conn);
    // On SQL Server, class=1 picks object permissions of the role found by name. On MariaDB the
    // rows come from mysql.tables_priv, compared binary for exact names, with Host empty.
    if (engine == TDbEngine::SqlServer)
        OpenSQLText(q,
                    QStringLiteral("select distinct object_name(major_id) as t from sys.database_permissions "
                                   "where class=1 and grantee_principal_id=DATABASE_PRINCIPAL_ID(?)"),
                    false, {RoleName()});
    else
        OpenSQLText(q,
                    QStringLiteral("select Table_name as t from mysql.tables_priv where binary User=? and Host='' and "
                                   "binary Db=?"),
                    false, {DatabaseRoleName(c), c.DBInfo.DBName});
    QSet<QString> granted;
    for (; !q.eof(); q.next())
        granted.insert(q.asString(QStringLiteral("t")).toLower());
    // Both sides are lower-cased, so a grant on "Docs" satisfies "docs". With granted {a, b} and
    // tables [A, c], A passes and c returns false; an empty tables list gives true.
    for (const QString& table : tables)
        if (!granted.contains(table.toLower()))
            return false;
    return true;
}

bool UsesSharedRole(TConnInfo& c) { return c.engine() == TDbEngine::MySql && Maria::UsesSharedRole(c); }

void MoveFromSharedRole(TConnInfo& c) {
    if (c.engine() != TDbEngine::MySql)
        return;
    requireNoTransaction(c);
    Maria::MoveFromSharedRole(c);
}

void DropRole(TConnInfo& c) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    // The role name is unquoted here as well, resting on SetRoleName's rule.
    if (engine == TDbEngine::SqlServer)
        exec(c, QStringLiteral("exec sp_DropRole %1").arg(RoleName()));
    else
        Maria::DropDatabaseRole(c);
}

void ChangeLoginPassword(TConnInfo& c, const QString& login, const QString& oldPassword, bool transform,
                         const QString& newPassword) {
    const TDbEngine engine = c.engine();
    if (!c.DBInfo.hasLogins())
        return;
    requireNoTransaction(c);
    // A reserved login's passwords never go through EncryptPassword, whatever transform says.
    const bool asTyped = IsReservedLogin(login, c.DBInfo.DBType) || !transform;
    const QString oldPwd = asTyped ? oldPassword : EncryptPassword(oldPassword);
    const QString newPwd = asTyped ? newPassword : EncryptPassword(newPassword);
    if (engine == TDbEngine::SqlServer) {
        // The old password as typed, not oldPwd, picks the branch. With one, sp_password changes
        // the connection's own login and login is not passed. Without one, null stands for the old
        // password and login names whose password is set.
        if (!oldPassword.isEmpty())
            exec(c, QStringLiteral("exec sp_password ?,?"), {oldPwd, newPwd});
        else
            exec(c, QStringLiteral("exec sp_password null,?,?"), {newPwd, login});
        return;
    }
    // On MariaDB the old password is never sent: the session sets its own password and login is
    // not used. An empty old password instead alters the named account with the hash of newPwd.
    if (!oldPassword.isEmpty())
        setOwnMariaPassword(c, newPwd);
    else {
        exec(c, QStringLiteral("ALTER USER ") + Maria::Account(c, login) + identifiedBy(c, newPwd));
    }
}

void ChangeOwnLoginPassword(TConnInfo& c, const QString& oldPassword, const QString& newPassword) {
    if (c.engine() == TDbEngine::MySql) {
        requireNoTransaction(c);
        // The transaction check is made here because setOwnMariaPassword makes none. The new
        // password goes as given, and oldPassword is not used.
        setOwnMariaPassword(c, newPassword);
    } else {
        // transform false keeps both passwords as typed. A non-empty old password takes
        // sp_password's own-login branch on SQL Server, and files end at ChangeLoginPassword's
        // hasLogins test.
        ChangeLoginPassword(c, c.DBInfo.UserName, oldPassword, false, newPassword);
    }
}
