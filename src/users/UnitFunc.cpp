#include "UnitFunc.h"

#include "support/StrFunc.h"

namespace {

bool answers(TConnInfo& c, const QString& sql, const QVariantList& params) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, sql, false, params);
    return !q.eof();
}

// The highest id of a column plus one; 1 for an empty table (a null maximum reads as 0).
qint32 nextId(TConnInfo& c, const QString& sql, const QString& field) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, sql, false);
    return q.eof() ? 1 : q.asInteger(field) + 1;
}

} // namespace

QString UnitNameToStore(const QString& typed) {
    if (typed.trimmed().isEmpty())
        return QStringLiteral("");
    return CutText(typed, MaxUnitNameLength);
}

QList<TUnit> ReadUnits(TConnInfo& c, bool byName) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, byName ? QStringLiteral("select * from dw order by unit") : QStringLiteral("select * from dw"),
                false);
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
    TTransGuard trans(c);
    const TUnit unit{GetNewUnitID(c), UnitNameToStore(name)};
    ExecSQLText(*c.QueryA, QStringLiteral("insert into dw(unitid,unit) values(?,?)"), false, {unit.UnitID, unit.Unit});
    trans.commit();
    return unit;
}

QString RenameUnit(TConnInfo& c, qint32 unitId, const QString& typed) {
    const QString name = UnitNameToStore(typed);
    TTransGuard trans(c);
    ExecSQLText(*c.QueryA, QStringLiteral("update dw set unit=? where unitid=?"), false, {name, unitId});
    trans.commit();
    return name;
}

bool UnitHasUsers(TConnInfo& c, qint32 unitId) {
    return answers(c, QStringLiteral("select * from czy where unitid=?"), {unitId});
}

void DeleteUnitRow(TConnInfo& c, qint32 unitId) {
    TTransGuard trans(c);
    ExecSQLText(*c.QueryA, QStringLiteral("delete from dw  where unitid=?"), false, {unitId});
    trans.commit();
}
