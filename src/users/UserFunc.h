#pragma once

#include "db/ConnInfo.h"

#include <QList>
#include <QSet>
#include <QString>

// The product's users (table czy): an id, the login name (also the name of the user's server login), the name shown
// and the group. The statements bind every value; the loaders of the windows and the command line read users here.

struct TUserInfo {
    qint32 Userid = 0;
    qint32 UnitID = 0;
    QString LoginName;
    QString UserName;
};

// The columns' lengths: a longer login or name is refused before anything is written or made on the server.
inline constexpr int MaxLoginNameLength = 20;
inline constexpr int MaxUserNameLength = 20;

// The users of a group in the database's order ("select * from czy where unitid=?"), or with unitId 0 or less every
// user by name ("select * from czy order by username"); the ids in excluded are left out.
QList<TUserInfo> ReadUsers(TConnInfo& c, qint32 unitId, const QSet<qint32>& excluded = {});
// The user of that id, if there is one.
std::optional<TUserInfo> ReadUser(TConnInfo& c, qint32 userId);
// The first user (by id) whose login is this one, if there is one; the database's collation compares.
std::optional<TUserInfo> ReadUserByLogin(TConnInfo& c, const QString& login);

// The id a new user gets: one above the highest; 1 for the first, and 1 when the query fails.
qint32 GetNewUserID(TConnInfo& c);

// The single statements on czy; the caller runs them in its transaction. Errors propagate.
void InsertUser(TConnInfo& c, const TUserInfo& user);
void UpdateUser(TConnInfo& c, const QString& userName, qint32 unitId, qint32 userId);
void RenameUser(TConnInfo& c, qint32 userId, const QString& userName);
void DeleteUserRow(TConnInfo& c, qint32 userId);
