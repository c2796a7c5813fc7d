/*
 * Reads and writes rows of the czy table, turning each row into a TUserInfo through userOf. The
 * readers open a query and walk or test its cursor. The writers each run one statement with bound
 * values, leaving the transaction and any error to the caller.
 */
#include "UserFunc.h"

namespace {

// Reads only the current row, so the caller must check eof first, as each reader here does. The
// braces fill TUserInfo's fields in their order: Userid, UnitID, LoginName, UserName.
TUserInfo userOf(const TMyQuery& q) {
    return {q.asInteger(QStringLiteral("userid")), q.asInteger(QStringLiteral("unitid")),
            q.asString(QStringLiteral("loginname")), q.asString(QStringLiteral("username"))};
}

} // namespace

QList<TUserInfo> ReadUsers(TConnInfo& c, qint32 unitId, const QSet<qint32>& excluded) {
    TMyQuery q(*c.Conn);
    // A positive id lists one group in the database's order; 0 or a negative id lists every user
    // sorted by username.
    if (unitId > 0)
        OpenSQLText(q, QStringLiteral("select * from czy where unitid=?"), false, {unitId});
    else
        OpenSQLText(q, QStringLiteral("select * from czy order by username"), false);
    QList<TUserInfo> users;
    for (; !q.eof(); q.next())
        if (const TUserInfo user = userOf(q); !excluded.contains(user.Userid))
            users.append(user);
    return users;
}

std::optional<TUserInfo> ReadUser(TConnInfo& c, qint32 userId) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select * from czy where userid=?"), false, {userId});
    if (q.eof())
        return std::nullopt;
    return userOf(q);
}

std::optional<TUserInfo> ReadUserByLogin(TConnInfo& c, const QString& login) {
    // The order by userid means that when several rows share the login, the one with the lowest id
    // is returned.
    TMyQuery q = OpenQuery(c, QStringLiteral("select * from czy where loginname=? order by userid"), {login});
    if (q.eof())
        return std::nullopt;
    return userOf(q);
}

qint32 GetNewUserID(TConnInfo& c) {
    try {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, QStringLiteral("select max(userid) as maxuserid from czy"), false);
        // Example: with ids 3 and 7 the new id is 8; a result with no row gives 1.
        return q.eof() ? 1 : q.asInteger(QStringLiteral("maxuserid")) + 1;
    } catch (const EDatabaseError&) {
        // A database error gives 1 instead of propagating.
        return 1;
    }
}

void InsertUser(TConnInfo& c, const TUserInfo& user) {
    ExecSQLText(c, QStringLiteral("insert into czy(userid,loginname,username,unitid)  values(?,?,?,?)"), false,
                {user.Userid, user.LoginName, user.UserName, user.UnitID});
}

void UpdateUser(TConnInfo& c, const QString& userName, qint32 unitId, qint32 userId) {
    ExecSQLText(c, QStringLiteral("update czy set username=?,unitid=? where userid=? "), false,
                {userName, unitId, userId});
}

void RenameUser(TConnInfo& c, qint32 userId, const QString& userName) {
    ExecSQLText(c, QStringLiteral("update czy set username=? where userid=?"), false, {userName, userId});
}

void DeleteUserRow(TConnInfo& c, qint32 userId) {
    ExecSQLText(c, QStringLiteral("delete  from czy where userid=?"), false, {userId});
}
