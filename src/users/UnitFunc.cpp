/*
 * Reads and writes the group table dw. It looks up groups by id, checks whether czy still refers
 * to one, and gives a new group the id one above the highest. AddUnit, RenameUnit and
 * DeleteUnitRow each run their statement in a transaction of their own. AddUnit computes the id
 * inside the same transaction as its insert.
 */
#include "UnitFunc.h"

#include "db/Transaction.h"
#include "support/StrFunc.h"

namespace {

// True when the query returns at least one row.
bool answers(TConnInfo& c, const QString& sql, const QVariantList& params) { return !OpenQuery(c, sql, params).eof(); }

// The highest id of a column plus one; 1 for an empty table (a null maximum reads as 0).
qint32 nextId(TConnInfo& c, const QString& sql, const QString& field) {
    const TMyQuery q = OpenQuery(c, sql);
    // A maximum of 7 gives 8.
    return q.eof() ? 1 : q.asInteger(field) + 1;
}

} // namespace

QString UnitNameToStore(const QString& typed) {
    // Whitespace-only input is stored as an empty name instead of its spaces; any other text is
    // stored untrimmed.
    if (typed.trimmed().isEmpty())
        return QStringLiteral("");
    return CutText(typed, MaxUnitNameLength);
}

QList<TUnit> ReadUnits(TConnInfo& c, bool byName) {
    TMyQuery q =
        OpenQuery(c, byName ? QStringLiteral("select * from dw order by unit") : QStringLiteral("select * from dw"));
    QList<TUnit> units;
    for (; !q.eof(); q.next())
        units.append({q.asInteger(QStringLiteral("unitid")), q.asString(QStringLiteral("unit"))});
    return units;
}

bool UnitExists(TConnInfo& c, qint32 unitId) {
    return answers(c, QStringLiteral("select * from dw where unitid=?"), {unitId});
}

qint32 GetNewUnitID(TConnInfo& c) {
    return nextId(c, QStringLiteral("select max(unitid) as maxid from dw"), QStringLiteral("maxid"));
}

TUnit AddUnit(TConnInfo& c, const QString& name) {
    TUnit unit;
    RunInTransaction(c, [&] {
        // The id is read inside the transaction, so the read and the insert roll back together.
        unit = {GetNewUnitID(c), UnitNameToStore(name)};
        ExecSQLText(c, QStringLiteral("insert into dw(unitid,unit) values(?,?)"), false, {unit.UnitID, unit.Unit});
    });
    return unit;
}

QString RenameUnit(TConnInfo& c, qint32 unitId, const QString& typed) {
    const QString name = UnitNameToStore(typed);
    RunInTransaction(c, [&] {
        ExecSQLText(c, QStringLiteral("update dw set unit=? where unitid=?"), false, {name, unitId});
    });
    return name;
}

bool UnitHasUsers(TConnInfo& c, qint32 unitId) {
    return answers(c, QStringLiteral("select * from czy where unitid=?"), {unitId});
}

void DeleteUnitRow(TConnInfo& c, qint32 unitId) {
    RunInTransaction(c, [&] { ExecSQLText(c, QStringLiteral("delete from dw  where unitid=?"), false, {unitId}); });
}
