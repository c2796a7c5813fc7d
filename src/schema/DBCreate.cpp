#include "DBCreate.h"

#include "DBSchema.h"
#include "i18n/LanStr.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"
#include "support/DateTimeFunc.h"
#include "support/Progress.h"

#include <QSet>

namespace {

// Tables are made in this order; wlog's and bm_czlx's follow-up work comes right after each.
const char* const FirstHalfTables[] = {"folders",    "documents",         "qirimage", "filecontent",
                                       "attachment", "attachmentcontent", "dbinfo",   "dmemo",
                                       "wlog",       "bm_czlx",           "rtable"};
// The remaining indexes, by table, after the rows of dbinfo.
const char* const IndexedLater[] = {"folders", "documents", "attachment", "dmemo", "qirimage", "rtable"};

// Runs the statements of one half inside a transaction, remembering the tables it made so that they can be dropped
// again where a rollback does not take them away.
class THalf {
public:
    explicit THalf(TConnInfo& c) : FConn(c) { StartTrans(c); }

    void exec(const QString& sql, const QVariantList& params = {}) { ExecSQLText(FConn, sql, false, params); }

    void createTable(const TTableDef& table) {
        exec(CreateTableStatement(table, FConn));
        FMade.prepend(QLatin1String(table.Name));
    }

    void commit() { FConn.CommitTrans(); }

    // The rows that end a half go in one transaction of their own. Where table statements commit, the half's
    // transaction ended with its first table statement, and every statement after it would commit by itself: an
    // interruption would then leave some reserved rows without the mark that completes the half.
    void beginClosingRows() {
        if (!FConn.DBInfo.tableStatementsCommit())
            return;
        FConn.CommitTrans();
        StartTrans(FConn);
    }

    void undo() {
        try {
            RollbackTrans(FConn);
        } catch (const EDatabaseError&) {
        }
        if (!FConn.DBInfo.tableStatementsCommit())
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
    void step() { skip(1); }
    // Steps that a resumed creation finds done already.
    void skip(int count) {
        FPosition += count;
        if (FProgress)
            FProgress->setPosition(FPosition);
    }

private:
    TProgressSink* FProgress;
    int FPosition = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// What a database holds of a half before a creation runs, so that a creation that was interrupted (killed, or a
// statement failed where the engine commits table statements by themselves) can be completed by running it again.

const char* const SecondHalfTables[] = {"qx", "czy", "dw"};

enum class THalfState {
    Missing,    // none of the half's tables
    Unfinished, // only what an interrupted creation leaves: the half's own tables, without rows of the product's users
    Complete,   // the half is there whole
    Other,      // tables of the same names that hold rows or are not the product's: nothing is dropped
};

template <typename Names> QList<const TTableDef*> presentTables(TConnInfo& c, const Names& names) {
    QSet<QString> tables;
    for (const QString& t : c.Conn->tableNames())
        tables.insert(t.toLower());
    QList<const TTableDef*> present;
    for (const char* name : names)
        if (tables.contains(QLatin1String(name)))
            present.append(FindTable(QLatin1String(name)));
    return present;
}

// The table has exactly the product's columns (letter case aside), so a creation of this console made it.
bool hasProductColumns(TConnInfo& c, const TTableDef& table) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(table.Name)), false);
    QSet<QString> columns;
    for (const QString& column : q.columns())
        columns.insert(column.toLower());
    QSet<QString> expected;
    for (const TColumnDef& column : table.Columns)
        expected.insert(QString::fromLatin1(column.Name).toLower());
    return columns == expected;
}

// On an engine whose table statements commit, the next table or index statement commits the rows written before
// it: the operation types of bm_czlx (a creation deletes and writes them anew) and the two variables of dbinfo.
// Those are the product's own rows; every other row of any table may be a user's.
bool holdsUserRows(TConnInfo& c, const TTableDef& table) {
    if (table.Name == QLatin1String("bm_czlx"))
        return false;
    const QString userRows = table.Name == QLatin1String("dbinfo") ? QStringLiteral(" where id>1") : QString();
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select count(*) as n from %1%2").arg(QLatin1String(table.Name), userRows), false);
    return q.asInteger(QStringLiteral("n")) > 0;
}

bool leftOverByACreation(TConnInfo& c, const QList<const TTableDef*>& present) {
    for (const TTableDef* table : present)
        if (!hasProductColumns(c, *table) || holdsUserRows(c, *table))
            return false;
    return true;
}

// The version mark is written last, in the transaction that writes the reserved rows: with it the first half is
// whole. The root folder row is written first with no mark, which must not pass for one.
bool hasCurrentVersionMark(TConnInfo& c) {
    TMyQuery q(*c.Conn);
    OpenSQLText(q, QStringLiteral("select folderauthor from folders where folderid=0"), false);
    const QString mark = q.eof() ? QString() : q.asString(QStringLiteral("folderauthor")).trimmed();
    TDBVersion current = 0;
    TextToVersion(CurrentDBVersion, current);
    return !mark.isEmpty() && DecodeDBVersionMark(mark) == current;
}

// The second half marks the database as a server database last, in the transaction that writes the default group.
bool isMarkedServerDatabase(TConnInfo& c) {
    try {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, QStringLiteral("select vvalue from dbinfo where id=0"), false);
        return !q.eof() && q.asString(QStringLiteral("vvalue")).trimmed() == QLatin1String("1");
    } catch (const EDatabaseError&) {
        return false; // no dbinfo: not a product database at all
    }
}

THalfState firstHalfState(TConnInfo& c) {
    const QList<const TTableDef*> present = presentTables(c, FirstHalfTables);
    if (present.isEmpty())
        return THalfState::Missing;
    if (present.size() == qsizetype(std::size(FirstHalfTables)) && hasCurrentVersionMark(c))
        return THalfState::Complete;
    return leftOverByACreation(c, present) ? THalfState::Unfinished : THalfState::Other;
}

// All three tables are the second half whole, as they always were, unless they are an interrupted creation's: empty,
// the product's own, and the database not marked yet.
THalfState secondHalfState(TConnInfo& c, const QList<const TTableDef*>& present) {
    if (present.isEmpty())
        return THalfState::Missing;
    const bool leftOver = leftOverByACreation(c, present);
    if (present.size() == qsizetype(std::size(SecondHalfTables)))
        return leftOver && !isMarkedServerDatabase(c) ? THalfState::Unfinished : THalfState::Complete;
    return leftOver ? THalfState::Unfinished : THalfState::Other;
}

void dropTables(TConnInfo& c, const QList<const TTableDef*>& tables) {
    for (const TTableDef* table : tables)
        ExecSQLText(c, QStringLiteral("drop table ") + QLatin1String(table->Name), false);
}

// One step per table of the first half, and one for its rows and indexes.
constexpr int FirstHalfSteps = int(std::size(FirstHalfTables)) + 1;

void createFirstHalf(THalf& half, TSteps& steps) {
    for (const char* name : FirstHalfTables) {
        const TTableDef& table = *FindTable(QLatin1String(name));
        half.createTable(table);
        if (table.Name == QLatin1String("wlog"))
            for (const QString& index : table.Indexes)
                half.exec(index);
        if (table.Name == QLatin1String("bm_czlx"))
            for (const TSqlStatement& s : RefillOperationTypes())
                half.exec(s.Sql, s.Params);
        steps.step();
    }
    for (const TSqlStatement& s : InsertReservedVariables())
        half.exec(s.Sql, s.Params);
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

// The built-in texts are the English language file's: they stand in where no language file lies beside the program.
QString builtInText(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

QString failText(const QString& message) {
    return builtInText("DBCreateFail", QStringLiteral("The database could not be created. The changes of the failed "
                                                      "step were rolled back.")) +
           QStringLiteral("\r\n") + message;
}

// The creation fails with the database's message, said as "DBCreateFail" says it.
void fail(TCommandResult& result, const QString& message) { result.fail(failText(message), message); }

TCommandResult runFirstHalf(TConnInfo& c, TSteps& steps) {
    TCommandResult result;
    try {
        THalf half(c);
        try {
            createFirstHalf(half, steps);
            half.beginClosingRows();
            createSystemFolders(half, true);
            UpdateDBVer(c, CurrentDBVersion);
            half.commit();
        } catch (const EDatabaseError&) {
            half.undo();
            throw;
        }
    } catch (const EDatabaseError& e) {
        c.Close();
        fail(result, e.message());
    }
    return result;
}

// The second half on a database whose first half is there; a second half that is there already is reported with the
// notice "DBExists" and made stays false. No notice of success: the caller says when the whole work is done.
TCommandResult makeSecondHalf(TConnInfo& c, bool& made) {
    made = false;
    TCommandResult result;
    try {
        QList<const TTableDef*> present = presentTables(c, SecondHalfTables);
        switch (secondHalfState(c, present)) {
        case THalfState::Complete:
            result.tell(TMessageKind::Notice,
                        builtInText("DBExists",
                                    QStringLiteral("This database already contains the permission table (qx), so the "
                                                   "user, group and permission tables were not created again. The "
                                                   "existing tables were left unchanged.")));
            return result;
        case THalfState::Unfinished:
            // An interrupted creation's empty tables, perhaps without their indexes: made again whole.
            dropTables(c, present);
            present.clear();
            break;
        default:
            break; // tables that hold rows are kept; the missing ones are made beside them
        }
        QList<const TTableDef*> missing;
        for (const char* name : SecondHalfTables)
            if (!present.contains(FindTable(QLatin1String(name))))
                missing.append(FindTable(QLatin1String(name)));
        THalf half(c);
        try {
            for (const TTableDef* table : missing)
                half.createTable(*table);
            for (const TTableDef* table : missing)
                for (const QString& index : table->Indexes)
                    half.exec(index);
            half.beginClosingRows();
            if (missing.contains(FindTable(QStringLiteral("dw"))))
                half.exec(QStringLiteral("insert into dw(unitid,unit) values(?,?)"),
                          {1, builtInText("DefUnit", QStringLiteral("Default Group"))});
            half.exec(QStringLiteral("update dbinfo set vvalue=1 where id=0"));
            half.commit();
            made = true;
        } catch (const EDatabaseError&) {
            half.undo();
            throw;
        }
    } catch (const EDatabaseError& e) {
        fail(result, e.message());
    }
    return result;
}

void tellCreated(TCommandResult& result) {
    result.tell(TMessageKind::Notice,
                builtInText("DBCreateSuccess", QStringLiteral("The database has been created successfully.")));
}

// The product's role on an engine that has roles, with the server's notice when it was there already. The tables are
// made by then, so a failure says so: running the creation again completes it.
TCommandResult createRole(TConnInfo& c) {
    TCommandResult result = CreateRoleShowingRefusal(c, RoleTableNames());
    if (result.Status != TCommandResult::Failed)
        return result;
    // The server's message alone is the role command's error; here it is said with what it means for the creation.
    result.Messages.removeLast();
    result.fail(RoleNotice(c, QStringLiteral("DBCreateRoleFail"),
                           QStringLiteral("The tables of the database have been created, but the database role "
                                          "ROLEPAPERWELL could not be set up. Run the creation again once the cause "
                                          "is mended.")) +
                    QStringLiteral("\r\n") + result.EngineMessage,
                result.EngineMessage);
    return result;
}

// What is there already of a whole product database.
struct TCreationSurvey {
    THalfState First = THalfState::Missing;
    THalfState Second = THalfState::Missing;
    bool RoleDone = false;
};

TCreationSurvey survey(TConnInfo& c) {
    TCreationSurvey s;
    s.First = firstHalfState(c);
    if (s.First != THalfState::Complete)
        return s;
    s.Second = secondHalfState(c, presentTables(c, SecondHalfTables));
    s.RoleDone = s.Second == THalfState::Complete && RoleHoldsRights(c, RoleTableNames());
    return s;
}

} // namespace

TCommandResult CreateTables(TConnInfo& c, TProgressSink* progress) {
    TSteps steps(progress, FirstHalfSteps);
    return runFirstHalf(c, steps);
}

TCommandResult CreateTablesForNet(TConnInfo& c) {
    bool made = false;
    TCommandResult result = makeSecondHalf(c, made);
    if (made)
        tellCreated(result);
    return result;
}

TCommandResult CreateProductDatabase(TConnInfo& c, TProgressSink* progress) {
    TSteps steps(progress, FirstHalfSteps + 2);
    TCommandResult result;
    TCreationSurvey found;
    try {
        found = survey(c);
        if (found.RoleDone) {
            result.refuse(TMessageKind::Error,
                          failText(builtInText("DBIsComplete", QStringLiteral("This database holds a whole Qir "
                                                                              "Paperwell database already; nothing "
                                                                              "was changed."))));
            return result;
        }
        if (found.First == THalfState::Unfinished)
            dropTables(c, presentTables(c, FirstHalfTables));
    } catch (const EDatabaseError& e) {
        fail(result, e.message());
        return result;
    }
    if (found.First == THalfState::Complete)
        steps.skip(FirstHalfSteps);
    else
        result.follow(runFirstHalf(c, steps));
    bool made = false;
    if (result.done() && found.Second != THalfState::Complete)
        result.follow(makeSecondHalf(c, made));
    if (!result.done())
        return result;
    steps.step();
    result.follow(createRole(c));
    steps.step();
    if (result.done())
        tellCreated(result);
    return result;
}
