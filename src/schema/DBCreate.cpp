#include "DBCreate.h"

#include "DBSchema.h"
#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/DateTimeFunc.h"
#include "support/Progress.h"

namespace {

// Tables are made in this order; wlog's and bm_czlx's follow-up work comes right after each.
const char* const FirstHalfTables[] = {"folders",    "documents",         "qirimage", "filecontent",
                                       "attachment", "attachmentcontent", "dbinfo",   "dmemo",
                                       "wlog",       "bm_czlx",           "rtable"};
// The remaining indexes, by table, after the rows of dbinfo.
const char* const IndexedLater[] = {"folders", "documents", "attachment", "dmemo", "qirimage", "rtable"};

// Engines on which "create table" commits by itself, so a rollback cannot undo it.
bool tableStatementsCommit(const TConnInfo& c) { return c.DBInfo.DBType == dbtMySQL && !c.DBInfo.SqliteFormat; }

// Runs the statements of one half inside a transaction, remembering the tables it made so that they can be dropped
// again where a rollback does not take them away.
class THalf {
public:
    explicit THalf(TConnInfo& c) : FConn(c) { StartTrans(c); }

    void exec(const QString& sql, const QVariantList& params = {}) { ExecSQLText(*FConn.QueryA, sql, false, params); }

    void createTable(const TTableDef& table, const TDBDataType& dt) {
        exec(CreateTableStatement(table, dt, SQLStrConst()));
        FMade.prepend(QLatin1String(table.Name));
    }

    void commit() { FConn.CommitTrans(); }

    void undo() {
        try {
            RollbackTrans(FConn);
        } catch (const EDatabaseError&) {
        }
        if (!tableStatementsCommit(FConn))
            return;
        for (const QString& table : FMade) {
            try {
                exec(QStringLiteral("drop table ") + table);
            } catch (const EDatabaseError&) {
                // Gone already, or the connection is: nothing more can be undone.
            }
        }
    }

private:
    TConnInfo& FConn;
    QStringList FMade;
};

// The steps of one report to the progress sink, if there is one: started when made, finished when it goes.
class TSteps {
public:
    TSteps(TProgressSink* progress, int total) : FProgress(progress) {
        if (FProgress)
            FProgress->start(total, false);
    }
    ~TSteps() {
        if (FProgress)
            FProgress->finish();
    }
    TSteps(const TSteps&) = delete;
    TSteps& operator=(const TSteps&) = delete;
    void step() {
        if (FProgress)
            FProgress->setPosition(++FPosition);
    }

private:
    TProgressSink* FProgress;
    int FPosition = 0;
};

// One step per table of the first half, and one for its rows and indexes.
constexpr int FirstHalfSteps = int(std::size(FirstHalfTables)) + 1;

void createFirstHalf(THalf& half, const TDBDataType& dt, TSteps& steps) {
    for (const char* name : FirstHalfTables) {
        const TTableDef& table = *FindTable(QLatin1String(name));
        half.createTable(table, dt);
        if (table.Name == QLatin1String("wlog"))
            for (const QString& index : table.Indexes)
                half.exec(index);
        if (table.Name == QLatin1String("bm_czlx")) {
            half.exec(QStringLiteral("delete from bm_czlx"));
            for (const auto& [code, text] : OperationTypes())
                half.exec(QStringLiteral("insert into bm_czlx(czlxbm,czlx) values(?,?)"), {code, text});
        }
        steps.step();
    }
    const QString insertVar =
        QStringLiteral("insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(?,?,?,?,?,?)");
    half.exec(insertVar, {0, QStringLiteral("0"), 0, QStringLiteral("0"), QStringLiteral("System"), 1});
    half.exec(insertVar,
              {1, QStringLiteral("MaxFileSize"), 0, QStringLiteral("0"), QStringLiteral("Max file size(M)"), 0});
    for (const QString& index : FindTable(QStringLiteral("dbinfo"))->Indexes)
        half.exec(index);
    for (const char* name : IndexedLater)
        for (const QString& index : FindTable(QLatin1String(name))->Indexes)
            half.exec(index);
    steps.step();
}

void createSystemFolders(THalf& half, bool serverDatabase) {
    const QDateTime now = QDateTime::currentDateTime();
    const int date = DateToInt(0, now);
    const int time = TimeToInt(now);
    half.exec(QStringLiteral("delete from folders where folderid<=%1").arg(LastReservedId));
    for (int n = 0; n <= LastReservedId; ++n) {
        QString name = SysFolderName(n);
        if (name.isEmpty())
            name = QStringLiteral(" ");
        half.exec(QStringLiteral("insert into folders(folderid,flevel,foldername,fatherfolderid,folderauthor,keywords,"
                                 "createddate,createdtime,updateddate,updatedtime,iconid,kz1,kz2,mindex,foldertype,"
                                 "foldervisible,recycled) values(?,0,?,0,'','',?,?,?,?,0,'','',?,100,1,0)"),
                  {n, name, date, time, date, time, n});
    }
    half.exec(QStringLiteral("update folders set foldervisible=0 where folderid between 1 and 17"));
    if (serverDatabase)
        half.exec(QStringLiteral("update folders set foldervisible=0 where folderid =18 "));
    half.exec(QStringLiteral("delete from filecontent where fileid<=%1").arg(LastReservedId));
    for (int n = 0; n <= LastReservedId; ++n)
        half.exec(QStringLiteral("insert into filecontent(fileid) values(%1)").arg(n));
}

QString failText(const QString& message) {
    // Built-in texts stand in when no language file is there (the command line on a bare machine).
    return GetLanStr(QStringLiteral("DBCreateFail"), QStringLiteral("The database could not be created.")) +
           QStringLiteral("\r\n") + message;
}

TCreateResult runFirstHalf(TConnInfo& c, const TDBDataType& dt, qint8 dbType, TSteps& steps) {
    SetSQLStrConst(dbType, c.DBInfo.SqliteFormat);
    TCreateResult result;
    try {
        THalf half(c);
        try {
            createFirstHalf(half, dt, steps);
            createSystemFolders(half, true);
            UpdateDBVer(*c.QueryA, CurrentDBVersion);
            half.commit();
            result.Ok = true;
        } catch (const EDatabaseError&) {
            half.undo();
            throw;
        }
    } catch (const EDatabaseError& e) {
        result.Error = e.message();
        c.Close();
        ShowErrorMsg(failText(e.message()));
    }
    return result;
}

// The product's role on an engine that has roles; a failure is shown and ends the creation.
TCreateResult createRole(TConnInfo& c) {
    TCreateResult result;
    if (!HasServerLogins(c)) {
        result.Ok = true;
        return result;
    }
    try {
        CreateRoleShowingRefusal(c);
        result.Ok = true;
    } catch (const EDatabaseError& e) {
        result.Error = e.message();
        ShowErrorMsg(e.message());
    }
    return result;
}

} // namespace

TCreateResult CreateTables(TConnInfo& c, const TDBDataType& dt, qint8 dbType, TProgressSink* progress) {
    TSteps steps(progress, FirstHalfSteps);
    return runFirstHalf(c, dt, dbType, steps);
}

TCreateResult CreateTablesForNet(TConnInfo& c, const TDBDataType& dt, qint8 dbType) {
    SetSQLStrConst(dbType, c.DBInfo.SqliteFormat);
    TCreateResult result;
    try {
        const QStringList tables = c.Conn->tableNames();
        QList<const TTableDef*> missing;
        for (const char* name : {"qx", "czy", "dw"})
            if (!tables.contains(QLatin1String(name), Qt::CaseInsensitive))
                missing.append(FindTable(QLatin1String(name)));
        // Only a database that has all three tables has its second half already.
        if (missing.isEmpty()) {
            ShowInfoMsg(GetLanStr(QStringLiteral("DBExists"),
                                  QStringLiteral("The user, group and permission tables are there already.")));
            result.Ok = true;
            return result;
        }
        THalf half(c);
        try {
            for (const TTableDef* table : missing)
                half.createTable(*table, dt);
            for (const TTableDef* table : missing)
                for (const QString& index : table->Indexes)
                    half.exec(index);
            if (missing.contains(FindTable(QStringLiteral("dw"))))
                half.exec(QStringLiteral("insert into dw(unitid,unit) values(?,?)"),
                          {1, GetLanStr(QStringLiteral("DefUnit"), QStringLiteral("Default Group"))});
            half.exec(QStringLiteral("update dbinfo set vvalue=1 where id=0"));
            half.commit();
            result.Ok = true;
        } catch (const EDatabaseError&) {
            half.undo();
            throw;
        }
        ShowInfoMsg(GetLanStr(QStringLiteral("DBCreateSuccess"), QStringLiteral("The database has been created.")));
    } catch (const EDatabaseError& e) {
        result.Error = e.message();
        ShowErrorMsg(failText(e.message()));
    }
    return result;
}

TCreateResult CreateProductDatabase(TConnInfo& c, TProgressSink* progress) {
    TDBDataType dt;
    GetDBDataType(dt, c.DBInfo);
    TSteps steps(progress, FirstHalfSteps + 2);
    TCreateResult result = runFirstHalf(c, dt, c.DBInfo.DBType, steps);
    if (!result.Ok)
        return result;
    result = CreateTablesForNet(c, dt, c.DBInfo.DBType);
    steps.step();
    if (!result.Ok)
        return result;
    result = createRole(c);
    steps.step();
    return result;
}
