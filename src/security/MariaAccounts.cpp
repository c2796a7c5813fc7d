/*
 * Speaks to MariaDB's own account tables for the login and role logic: it builds quoted names,
 * literals, account strings and role names, reads accounts, roles and grants from mysql.user,
 * mysql.roles_mapping, mysql.tables_priv, mysql.db and SHOW GRANTS, and issues the GRANT, REVOKE,
 * SET DEFAULT ROLE and DROP ROLE statements. The private helpers in the anonymous namespace feed
 * the public functions. RefreshDefaultRole is the point where changes of role membership end:
 * MoveFromSharedRole, LeaveSharedRole and DropDatabaseRole change who holds which product role,
 * then pass the affected logins to it so that each account's default role again covers its product
 * databases.
 */
#include "MariaAccounts.h"

#include "SecurityFunc.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

namespace Maria {
namespace {

// MariaDB keeps user and role names in 128 characters.
constexpr qsizetype MaxRoleName = 128;

// Every statement here goes through this one wrapper, so a server refusal surfaces as whatever
// ExecSQLText raises.
void exec(TConnInfo& c, const QString& sql, const QVariantList& params = {}) { ExecSQLText(c, sql, false, params); }

// True when the query returns at least one row; it does not look at the values.
bool rowExists(TConnInfo& c, const QString& sql, const QVariantList& params) {
    return OpenQuery(c, sql, params).recordCount() > 0;
}

// Collects the named column of every row, in the order the query returns them; an empty result
// gives an empty list.
QStringList column(TConnInfo& c, const QString& sql, const QVariantList& params, const QString& name) {
    QStringList values;
    for (TMyQuery q = OpenQuery(c, sql, params); !q.eof(); q.next())
        values.append(q.asString(name));
    return values;
}

// The statements of SHOW GRANTS for an account or a role, one per row.
QStringList showGrants(TConnInfo& c, const QString& grantee) {
    // The grantee is pasted into the statement unparameterised, so callers pass it already quoted
    // (Account or QuotedName); only column 0 of each row is kept.
    QStringList lines;
    for (const QVariantList& row : c.Conn->exec(QStringLiteral("SHOW GRANTS FOR ") + grantee, {}).Rows)
        lines.append(row.value(0).toString());
    return lines;
}

// The first hexadecimal digits of the SHA-1 of the text: a stable stand-in for the end of a name that is too long.
QString digest(const QString& text) {
    // Twelve hex digits of the SHA-1 of the name alone, so the same name always gets the same
    // tail.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// The prefix and the name, cut to MariaDB's length with a digest of the whole name in place of the end.
QString roleWithin(const QString& prefix, const QString& name) {
    // Example: a 200-character whole keeps its first 115 characters, then "~" and 12 digest
    // digits, which is exactly 128; a whole of 128 or fewer is returned unchanged.
    const QString whole = prefix + name;
    if (whole.size() <= MaxRoleName)
        return whole;
    return whole.left(MaxRoleName - 13) + u'~' + digest(name);
}

// The product roles granted to the account itself: the shared role and databases' roles, not its own combining role.
QStringList productRolesHeld(TConnInfo& c, const QString& login) {
    // Host='%' picks the account rather than a role row, and the ordering keeps the list stable
    // for the comparisons in useCombiningRole.
    QStringList held;
    for (const QString& role : column(
             c, QStringLiteral("select Role from mysql.roles_mapping where binary User=? and Host='%' order by Role"),
             {login}, QStringLiteral("Role")))
        if (IsProductRole(role) && role != PersonalRole(login))
            held.append(role);
    return held;
}

// The roles granted to a role.
QStringList rolesOfRole(TConnInfo& c, const QString& role) {
    // In roles_mapping a role appears as User with an empty Host, the same convention RoleExists
    // uses.
    return column(c, QStringLiteral("select Role from mysql.roles_mapping where binary User=? and Host=''"), {role},
                  QStringLiteral("Role"));
}

// Gives the account its own role holding exactly the product roles it holds itself, and makes it the default.
void useCombiningRole(TConnInfo& c, const QString& login, const QStringList& held) {
    // The role is created on first use, then its members are brought to equal held: missing ones
    // granted, extra ones revoked, so a second run issues no GRANT or REVOKE.
    const QString personal = PersonalRole(login);
    const QString quoted = QuotedName(personal);
    if (!RoleExists(c, personal))
        exec(c, QStringLiteral("CREATE ROLE ") + quoted);
    const QStringList inside = rolesOfRole(c, personal);
    for (const QString& role : held)
        if (!inside.contains(role))
            exec(c, QStringLiteral("GRANT %1 TO %2").arg(QuotedName(role), quoted));
    for (const QString& role : inside)
        if (!held.contains(role))
            exec(c, QStringLiteral("REVOKE %1 FROM %2").arg(QuotedName(role), quoted));
    const QString account = Account(c, login);
    // The grant to the account is skipped when it is already there, but the default is set every
    // time.
    if (!HoldsRole(c, login, personal))
        exec(c, QStringLiteral("GRANT %1 TO %2").arg(quoted, account));
    exec(c, QStringLiteral("SET DEFAULT ROLE %1 FOR %2").arg(quoted, account));
}

// The privileges that a SHOW GRANTS line gives on *.* or on the mysql database, upper case; empty for other lines.
QSet<QString> serverPrivileges(const QString& line) {
    // The lazy capture stops at the first " ON ", and only grants on *.* or `mysql`.* match.
    static const QRegularExpression grant(QStringLiteral("^GRANT (.+?) ON (\\*\\.\\*|`mysql`\\.\\*) TO "),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = grant.match(line);
    QSet<QString> privileges;
    if (m.hasMatch())
        for (const QString& p : m.captured(1).split(QLatin1String(", ")))
            privileges.insert(p.trimmed().toUpper() + (m.captured(2) == QLatin1String("*.*") ? " *.*" : " mysql"));
    return privileges;
}

// A global grant or ALL PRIVILEGES on *.* always counts; grants on mysql count only when
// onMysqlToo is set.
bool hasPrivilege(const QSet<QString>& granted, const QString& privilege, bool onMysqlToo) {
    return granted.contains(privilege + " *.*") || granted.contains(QStringLiteral("ALL PRIVILEGES *.*")) ||
           (onMysqlToo &&
            (granted.contains(privilege + " mysql") || granted.contains(QStringLiteral("ALL PRIVILEGES mysql"))));
}

} // namespace

QString QuotedName(const QString& name) { return u'`' + QString(name).replace(u'`', QLatin1String("``")) + u'`'; }

// Example: O'Brien becomes 'O''Brien'. The session's sql_mode is read only when the text holds a
// backslash, so most calls issue no query.
QString Literal(TConnInfo& c, const QString& text) {
    QString s = QString(text).replace(u'\'', QLatin1String("''"));
    if (s.contains(u'\\')) {
        TMyQuery q = OpenQuery(c, QStringLiteral("select @@SESSION.sql_mode as m"));
        if (!q.asString(QStringLiteral("m")).contains(QLatin1String("NO_BACKSLASH_ESCAPES"), Qt::CaseInsensitive))
            s.replace(u'\\', QLatin1String("\\\\"));
    }
    return u'\'' + s + u'\'';
}

bool IsAccountName(const QString& login) {
    // MariaDB keeps account names in a three-byte character set and drops trailing blanks: a character beyond the
    // Basic Multilingual Plane turns into "?" and "ann " means "ann". Such a login would name another account.
    bool ok = !login.trimmed().isEmpty() && !login.back().isSpace() && !login.contains(QChar(0));
    for (QChar ch : login)
        ok = ok && !ch.isSurrogate();
    return ok;
}

QString Account(TConnInfo& c, const QString& login) {
    if (!IsAccountName(login))
        throw EDatabaseError(QStringLiteral("\"%1\" cannot be used as a MariaDB account name.").arg(login));
    // The name is validated before it is quoted, so an invalid login throws here rather than
    // naming another account.
    return Literal(c, login) + QStringLiteral("@'%'");
}

QString PasswordHash(const QString& password) {
    // An empty password gives an empty hash instead of the hash of empty input.
    if (password.isEmpty())
        return QString();
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    // SHA-1 is applied twice, the second time to the raw 20 bytes, then written as "*" plus 40
    // upper-case hex digits.
    return u'*' + QString::fromLatin1(QCryptographicHash::hash(once, QCryptographicHash::Sha1).toHex().toUpper());
}

// "_" and "#" keep database roles and personal roles apart, which IsProductRole relies on.
QString DatabaseRole(const QString& dbName) { return roleWithin(RoleName() + u'_', dbName); }

QString PersonalRole(const QString& login) { return roleWithin(RoleName() + u'#', login); }

bool IsProductRole(const QString& role) {
    const QString shared = RoleName();
    // Any role with the shared prefix followed by "_" or "#" counts, whichever database or login
    // made it.
    return role == shared || role.startsWith(shared + u'_') || role.startsWith(shared + u'#');
}

bool AccountExists(TConnInfo& c, const QString& login) {
    // Called only so that an invalid login throws; the returned string is discarded.
    Account(c, login);
    return rowExists(c, QStringLiteral("select User from mysql.user where binary User=? and Host='%' and is_role='N'"),
                     {login});
}

// Host='' and is_role='Y' restrict the match to a role row, never an account with that name.
bool RoleExists(TConnInfo& c, const QString& role) {
    return rowExists(c, QStringLiteral("select User from mysql.user where binary User=? and Host='' and is_role='Y'"),
                     {role});
}

// Admin_option='N' excludes accounts that merely administer the role; grants through another role
// are not followed.
bool HoldsRole(TConnInfo& c, const QString& login, const QString& role) {
    return rowExists(c,
                     QStringLiteral("select Role from mysql.roles_mapping where binary User=? and Host='%' and "
                                    "binary Role=? and Admin_option='N'"),
                     {login, role});
}

QStringList RoleHolders(TConnInfo& c, const QString& role) {
    // The join on mysql.user with is_role='N' removes roles that were granted the role, leaving
    // only accounts.
    return column(c,
                  QStringLiteral("select m.User from mysql.roles_mapping m join mysql.user u on binary u.User=binary "
                                 "m.User and u.Host=m.Host where m.Host='%' and u.is_role='N' and binary m.Role=? "
                                 "and m.Admin_option='N' order by m.User"),
                  {role}, QStringLiteral("User"));
}

QString DefaultRole(TConnInfo& c, const QString& login) {
    TMyQuery q =
        OpenQuery(c, QStringLiteral("select default_role from mysql.user where binary User=? and Host='%'"), {login});
    // No row for the account yields an empty string, the same as no default role.
    return q.eof() ? QString() : q.asString(QStringLiteral("default_role"));
}

void RefreshDefaultRole(TConnInfo& c, const QString& login) {
    const QString current = DefaultRole(c, login);
    if (!current.isEmpty() && !IsProductRole(current))
        return; // the administrator of the server chose it
    // held excludes the personal role, so its size says how many product roles the account holds
    // in its own name.
    const QStringList held = productRolesHeld(c, login);
    const QString account = Account(c, login);
    // Example: two database roles take the combining-role path; one role becomes the default
    // directly; none gives SET DEFAULT ROLE NONE.
    if (held.size() > 1)
        return useCombiningRole(c, login, held);
    const QString wanted = held.value(0);
    if (current != wanted)
        exec(c, wanted.isEmpty() ? QStringLiteral("SET DEFAULT ROLE NONE FOR ") + account
                                 : QStringLiteral("SET DEFAULT ROLE %1 FOR %2").arg(QuotedName(wanted), account));
    // The personal role is dropped only after the default has been moved off it, and only on the
    // paths with at most one product role.
    if (RoleExists(c, PersonalRole(login)))
        exec(c, QStringLiteral("DROP ROLE ") + QuotedName(PersonalRole(login)));
}

void LeaveCombiningRole(TConnInfo& c, const QString& login, const QString& role) {
    const QString personal = PersonalRole(login);
    // Only the personal role is touched; the account's own grant of that role stays.
    if (RoleExists(c, personal) && rolesOfRole(c, personal).contains(role))
        exec(c, QStringLiteral("REVOKE %1 FROM %2").arg(QuotedName(role), QuotedName(personal)));
}

bool HoldsOtherRights(TConnInfo& c, const QString& login) {
    // These prefixes are compared case-sensitively with exact quoting, as SHOW GRANTS writes role
    // grants.
    const QString personalGrant = QStringLiteral("GRANT %1 TO ").arg(QuotedName(PersonalRole(login)));
    const QString ownGrant = QStringLiteral("GRANT %1 TO ").arg(QuotedName(DatabaseRole(c.DBInfo.DBName)));
    for (const QString& line : showGrants(c, Account(c, login))) {
        // Any line other than bare USAGE, the default-role line, the personal role or this
        // database's role counts as another right, whether a privilege or some other role.
        const bool bare = line.startsWith(QLatin1String("GRANT USAGE ON *.* TO "), Qt::CaseInsensitive) ||
                          line.startsWith(QLatin1String("SET DEFAULT ROLE "), Qt::CaseInsensitive) ||
                          line.startsWith(personalGrant) || line.startsWith(ownGrant);
        if (!bare)
            return true;
    }
    return false;
}

bool RoleHasRightsOn(TConnInfo& c, const QString& role, const QString& dbName) {
    // Both table-level and database-level rights are checked; union all is enough because only
    // existence matters.
    return rowExists(c,
                     QStringLiteral("select Db from mysql.tables_priv where binary User=? and Host='' and binary Db=? "
                                    "union all select Db from mysql.db where binary User=? and Host='' and "
                                    "binary Db=?"),
                     {role, dbName, role, dbName});
}

void RevokeRoleRightsOn(TConnInfo& c, const QString& role, const QString& dbName) {
    const QString quotedRole = QuotedName(role);
    const QString db = QuotedName(dbName);
    // Each table grant is revoked by name before the database-wide grant, since one REVOKE on db.*
    // does not remove table-level rows.
    for (const QString& table :
         column(c,
                QStringLiteral("select Table_name from mysql.tables_priv where binary User=? and Host='' and "
                               "binary Db=?"),
                {role, dbName}, QStringLiteral("Table_name")))
        exec(c, QStringLiteral("REVOKE ALL ON %1.%2 FROM %3").arg(db, QuotedName(table), quotedRole));
    if (rowExists(c, QStringLiteral("select Db from mysql.db where binary User=? and Host='' and binary Db=?"),
                  {role, dbName}))
        exec(c, QStringLiteral("REVOKE ALL ON %1.* FROM %2").arg(db, quotedRole));
}

bool RoleHoldsAnyRights(TConnInfo& c, const QString& role) {
    // Any line except bare USAGE counts, including roles granted to it.
    for (const QString& line : showGrants(c, QuotedName(role)))
        if (!line.startsWith(QLatin1String("GRANT USAGE ON *.* TO "), Qt::CaseInsensitive))
            return true;
    return false;
}

bool UsesSharedRole(TConnInfo& c) {
    // The existence check comes first, so a server without the shared role answers false without
    // reading its rights.
    return RoleExists(c, RoleName()) && RoleHasRightsOn(c, RoleName(), c.DBInfo.DBName);
}

void MoveFromSharedRole(TConnInfo& c) {
    if (!Maria::UsesSharedRole(c))
        return;
    const QString own = DatabaseRole(c.DBInfo.DBName);
    const QStringList holders = RoleHolders(c, RoleName());
    QStringList moved;
    // Only logins that appear in czy, hold the shared role and are not reserved move; each gets
    // the database role before the shared role loses its rights, so the database stays reachable
    // throughout.
    for (const QString& login :
         column(c, QStringLiteral("select distinct loginname from czy"), {}, QStringLiteral("loginname")))
        if (holders.contains(login) && !IsReservedLogin(login, c.DBInfo.DBType)) {
            if (!HoldsRole(c, login, own))
                exec(c, QStringLiteral("GRANT %1 TO %2").arg(QuotedName(own), Account(c, login)));
            moved.append(login);
        }
    // moved goes on so their default roles are refreshed even when the shared role survives.
    LeaveSharedRole(c, moved);
}

void LeaveSharedRole(TConnInfo& c, QStringList changed) {
    const QString shared = RoleName();
    // The check is repeated because LeaveSharedRole is also reached from DropDatabaseRole without
    // a prior check.
    if (Maria::UsesSharedRole(c)) {
        RevokeRoleRightsOn(c, shared, c.DBInfo.DBName);
        if (!RoleHoldsAnyRights(c, shared)) {
            changed = RoleHolders(c, shared); // every holder's default role named the shared one
            exec(c, QStringLiteral("DROP ROLE ") + QuotedName(shared));
        }
    }
    for (const QString& login : changed)
        RefreshDefaultRole(c, login);
}

void DropDatabaseRole(TConnInfo& c) {
    const QString role = DatabaseRole(c.DBInfo.DBName);
    // The holders are read before the drop, since the role's memberships go with it.
    const QStringList members = RoleHolders(c, role);
    exec(c, QStringLiteral("DROP ROLE ") + QuotedName(role));
    LeaveSharedRole(c, members);
}

bool LacksDefaultRole(TConnInfo& c, const QString& login) {
    // Accounts that do not hold the database role are never reported.
    const QString role = DatabaseRole(c.DBInfo.DBName);
    if (!HoldsRole(c, login, role))
        return false;
    const QString current = DefaultRole(c, login);
    // A personal role that contains the database role counts as giving the database, so such an
    // account is not reported.
    return current != role && !(current == PersonalRole(login) && rolesOfRole(c, current).contains(role));
}

QStringList MissingLoginRights(TConnInfo& c, const QString& role) {
    QSet<QString> granted;
    // Only grants on *.* and mysql.* feed the check; grants through roles are not expanded.
    for (const QVariantList& row : c.Conn->exec(QStringLiteral("SHOW GRANTS"), {}).Rows)
        granted.unite(serverPrivileges(row.value(0).toString()));
    QStringList missing;
    if (!hasPrivilege(granted, QStringLiteral("CREATE USER"), false))
        missing.append(QStringLiteral("CREATE USER ON *.*"));
    if (!hasPrivilege(granted, QStringLiteral("SELECT"), true))
        missing.append(QStringLiteral("SELECT ON mysql.*"));
    if (!hasPrivilege(granted, QStringLiteral("UPDATE"), true))
        missing.append(QStringLiteral("UPDATE ON mysql.*"));
    // Without the right to read the server's accounts the role cannot be looked up: that right is named already.
    if (missing.contains(QStringLiteral("SELECT ON mysql.*")) || RoleExists(c, role)) {
        // Grantability is read from information_schema, which answers even when mysql.* may not be
        // read.
        if (!rowExists(c,
                       QStringLiteral("select ROLE_NAME from information_schema.APPLICABLE_ROLES where binary "
                                      "ROLE_NAME=? and IS_GRANTABLE='YES'"),
                       {role}))
            missing.append(QStringLiteral("%1 WITH ADMIN OPTION").arg(QuotedName(role)));
    } else {
        // When SELECT on mysql.* is present and the role is absent, this message is the only role
        // entry in the list.
        missing.append(QStringLiteral("the role %1, which does not exist (create it with the role command)")
                           .arg(QuotedName(role)));
    }
    return missing;
}

} // namespace Maria
