#pragma once

#include "db/ConnInfo.h"

#include <QList>
#include <QString>

// The groups of the product's users (table dw): every user row of czy names its group by unitid. The group manager,
// the user dialogs, the selectors of the user manager and the command line all read and write them here.
//
// Names are bound values, never part of a statement's text, and are cut to the column's 50 characters before they
// are written: what is stored is exactly what the group manager shows.

struct TUnit {
    qint32 UnitID = 0;
    QString Unit;
};

// The column's length: a name is cut to 50 UTF-16 units, never through a character that takes two.
inline constexpr int MaxUnitNameLength = 50;
// The name as it will be stored: blank when the typed text is blank, else its first 50 characters (not trimmed).
QString UnitNameToStore(const QString& typed);

// Every group, by name ("select * from dw order by unit"), or in the database's order.
QList<TUnit> ReadUnits(TConnInfo& c, bool byName = true);
// The group exists ("select * from dw where unitid=?").
bool UnitExists(TConnInfo& c, qint32 unitId);
// The id a new group gets: one above the highest, 1 for the first.
qint32 GetNewUnitID(TConnInfo& c);

// Adds a group with the name (as UnitNameToStore makes it) in a transaction of its own; returns the new group. Errors
// roll back and propagate.
TUnit AddUnit(TConnInfo& c, const QString& name);
// Renames a group in a transaction of its own; returns the name as stored. Errors roll back and propagate.
QString RenameUnit(TConnInfo& c, qint32 unitId, const QString& typed);
// Some user belongs to the group ("select * from czy where unitid=?"): such a group is never deleted.
bool UnitHasUsers(TConnInfo& c, qint32 unitId);
// Deletes the group in a transaction of its own; the caller has made sure that no user belongs to it. Errors roll
// back and propagate.
void DeleteUnitRow(TConnInfo& c, qint32 unitId);
