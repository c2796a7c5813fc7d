#pragma once

#include "common/DbTestEnv.h"
#include "schema/DBSchema.h"

// The variables table of the tests: the two rows that creation writes, a text variable and one without editor.
inline void MakeVarTable(TConnInfo& c) {
    const TTableDef* table = FindTable("dbinfo");
    ASSERT_NE(table, nullptr);
    ExecSQLText(c, CreateTableStatement(*table, c), false);
    const QList<QVariantList> rows{{0, "0", 0, "1", "System", 1},
                                   {1, "MaxFileSize", 0, "0", "Max file size(M)", 0},
                                   {2, "Title", 1, "Old", "Title text", 0},
                                   {3, "Hidden", 255, "x", "Not editable", 0}};
    for (const QVariantList& row : rows)
        ExecSQLText(c, "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(?,?,?,?,?,?)", false, row);
    ReloadVarList(c);
    ASSERT_EQ(c.VarList.size(), rows.size());
}

// The value of a row as the database holds it.
inline QString StoredValue(TConnInfo& c, int id) {
    TMyQuery queryB(*c.Conn);
    OpenSQLText(queryB, "select vvalue from dbinfo where id=?", false, {id});
    const QString value = queryB.eof() ? QStringLiteral("<no row>") : queryB.asString("vvalue");
    queryB.close();
    return value;
}

// Changes a row's value behind the console's back.
inline void StoreValue(TConnInfo& c, int id, const QString& value) {
    ExecSQLText(c, "update dbinfo set vvalue=? where id=?", false, {value, id});
}

// The list with one variable's value replaced and marked changed.
inline QStringList WithValue(QStringList list, const QString& name, const QString& value) {
    for (QString& line : list) {
        TVarInfo v = LineToVarInfo(line);
        if (v.VName == name) {
            v.VValue = value;
            v.Changed = true;
            line = VarInfoToLine(v);
        }
    }
    return list;
}
