/*
 * Gives each upgrade step its work and lists the steps in version order. Each step function gets a
 * TStepContext and writes its table changes as SQL Server statements, with types and fragments
 * from the connection's engine. The context carries them out in each engine's form. On MariaDB a
 * step may be run again after failing halfway, so steps test tableExists, columnExists or
 * rowsWrittenBefore before rewriting rows that an earlier run already committed. UpgradeStepTable
 * joins each version string to its flag, its step function and its after-commit action.
 */
#include "UpgradeSteps.h"

#include "DBSchema.h"
#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "support/StrFunc.h"

namespace {

// The engine's string type with its length appended; str(ctx, 255) gives StrType followed by
// "(255)".
QString str(const TStepContext& ctx, int length) { return ctx.types().StrType + QStringLiteral("(%1)").arg(length); }
QString integer(const TStepContext& ctx) { return ctx.types().IntType; }
// Used for the small flag columns (shortcut, recycled, isfolder, lqx); some are later altered to
// integer.
QString smallint(const TStepContext& ctx) { return ctx.types().ByteType; }

// A table of an older version, the engine's table options at its end.
QString oldTable(const TStepContext& ctx, const char* format, const QStringList& columns) {
    // SCTableType fills the first %s of the format, the given column types fill the rest in order,
    // and SCTableOptions is appended.
    return FormatText(QLatin1String(format), QStringList{ctx.fragments().SCTableType} + columns) +
           ctx.fragments().SCTableOptions;
}

// The table's definition in the current schema, not in the version the step belongs to;
// FindTable's result is dereferenced without a check, so the name must be a table of the schema.
QString currentTable(const TStepContext& ctx, const char* name) {
    return CreateTableStatement(*FindTable(QLatin1String(name)), ctx.types(), ctx.fragments());
}

// Runs each statement of RefillOperationTypes with its parameters; steps 8.21, 8.22 and 10.2 call
// it.
void refillOperationTypes(TStepContext& ctx) {
    for (const TSqlStatement& s : RefillOperationTypes())
        ctx.exec(s.Sql, s.Params);
}

// On an engine whose table statements commit by themselves, the rows that a step writes before it makes a column not
// null are committed by that statement: a column that is not null already says that an earlier run wrote them.
bool rowsWrittenBefore(TStepContext& ctx, const char* table, const char* column) {
    // Always false on SQL Server and SQLite, so there every step writes its rows.
    return ctx.mayFindOwnWork() && ctx.columnIsNotNull(QLatin1String(table), QLatin1String(column));
}

// A step with no work: its entry only moves the database to its version.
void versionMarkOnly(TStepContext&) {}

void step4_9(TStepContext& ctx) {
    // The new column starts null, and CountAttachments then fills it for every document.
    ctx.addColumn("documents", "acc", "alter table documents add acc " + integer(ctx) + " Null");
    CountAttachments(ctx);
}

void step5_2(TStepContext& ctx) {
    const TDBDataType& dt = ctx.types();
    const TSQLStrConst& sc = ctx.fragments();
    // A new table is made (again) only while its old table is there: once the old table is gone, its rows were all
    // copied by an earlier run whose table statements committed by themselves.
    const bool copyAttachments = !ctx.mayFindOwnWork() || ctx.tableExists("accessory");
    const bool copyContents = !ctx.mayFindOwnWork() || ctx.tableExists("accessorycontent");
    // On SQL Server and SQLite both flags are always true, so a table left from before is dropped
    // and made fresh.
    if (copyAttachments)
        ctx.dropTableIfPresent("attachment");
    if (copyContents)
        ctx.dropTableIfPresent("attachmentcontent");
    // On MariaDB createTable makes the table only when it is missing, so a table an earlier run
    // already filled keeps its rows.
    ctx.createTable("attachment",
                    oldTable(ctx,
                             "create table attachment %s (attachmentid %s,fileid %s,filename %s,filesize %s,"
                             "sourcepath %s,lastmodifydate %s)",
                             {dt.IntType + sc.SCPrimaryKey, dt.IntType + " not null", str(ctx, 100) + " not null",
                              dt.IntType + " not null", str(ctx, 255) + " not null", dt.DateType + " not null"}));
    ctx.createTable("attachmentcontent",
                    oldTable(ctx, "create table attachmentcontent %s (attachmentid %s,filecontent %s)",
                             {dt.IntType + sc.SCPrimaryKey, dt.BlobType + " null"}));
    // The old tables go only once every row is copied: a copy that fails fails the step before them.
    if (copyAttachments)
        CopyRows(ctx, "accessory", "attachment");
    // Resets the progress bar between the two copies.
    ctx.setProgress(0, 100);
    if (copyContents)
        CopyRows(ctx, "accessorycontent", "attachmentcontent");
    // Both old tables go after the copies; on MariaDB a table that is gone already is not dropped
    // again.
    ctx.dropTable("accessory");
    ctx.dropTable("accessorycontent");
}

void step5_3(TStepContext& ctx) {
    ctx.addColumn("documents", "sourcefilename",
                  "alter table documents add sourcefilename " + str(ctx, 255) + "  Null");
    ctx.addColumn("attachment", "sourcefilename",
                  "alter table attachment add sourcefilename " + str(ctx, 255) + "  Null");
}

// The column may be gone from an earlier run, so a failed drop does not fail the step.
void step6_1(TStepContext& ctx) { ctx.dropColumnIgnoringErrors("attachment", "sourcepath"); }

void step6_5(TStepContext& ctx) {
    const TDBDataType& dt = ctx.types();
    ctx.createTable("dmemo", oldTable(ctx,
                                      "create table dmemo %s (fileid %s,memoid %s,userid %s,xmemo %s,cdate %s,"
                                      "modified %s)",
                                      {dt.IntType, dt.IntType + " not Null", dt.IntType + " not Null",
                                       dt.BlobType + " Null", dt.DateType + " not Null", dt.DateType + " not Null"}));
    // A plain index, not a key: ConvertDates relies on two memos being able to share fileid and
    // memoid.
    ctx.createIndex("pk_dmemo", "dmemo", "fileid,memoid");
    ctx.createIndex("XMemoUserID", "dmemo", "userid");
    ctx.createIndex("XMemoCDate", "dmemo", "cdate");
    ctx.createIndex("XMemoModified", "dmemo", "modified");
    // Level 3 of the old permissions is level 4 now.
    ctx.exec("update qx set qx=4 where qx=3");
}

void step6_6(TStepContext& ctx) {
    // Adds keywords to three tables first, then indexes each one, giving names such as
    // "folderskeywords".
    for (const char* table : {"folders", "documents", "attachment"})
        ctx.addColumn(table, "keywords",
                      QStringLiteral("alter table %1 add keywords ").arg(QLatin1String(table)) + str(ctx, 40) +
                          " Null");
    for (const char* table : {"folders", "documents", "attachment"})
        ctx.createIndex(QLatin1String(table) + QStringLiteral("keywords"), table, "keywords");
}

void step7_03(TStepContext& ctx) {
    ctx.addColumn("attachment", "shortcut",
                  "alter table attachment add shortcut " + smallint(ctx) + " not Null default 0 ");
    // Sets rows that were there before the column so each has 0, whatever the engine did with the
    // default.
    ctx.exec("update attachment set shortcut=0");
}

void step7_1(TStepContext& ctx) {
    static const std::pair<const char*, const char*> added[] = {
        {"documents", "createddate"},  {"documents", "createdtime"},  {"documents", "updateddate"},
        {"documents", "updatedtime"},  {"attachment", "updateddate"}, {"attachment", "updatedtime"},
        {"attachment", "createddate"}, {"attachment", "createdtime"}, {"folders", "updateddate"},
        {"folders", "updatedtime"},    {"folders", "createddate"},    {"folders", "createdtime"},
        {"dmemo", "createddate"},      {"dmemo", "createdtime"},      {"dmemo", "updateddate"},
        {"dmemo", "updatedtime"}};
    // Sixteen integer columns come first; ConvertDates then fills them from the old date columns,
    // and only after that do the old columns go.
    for (const auto& [table, column] : added)
        ctx.addColumn(table, column,
                      QStringLiteral("alter table %1 add %2 ").arg(QLatin1String(table), QLatin1String(column)) +
                          integer(ctx) + " Null");
    ConvertDates(ctx);
    ctx.dropColumns("documents", {"createdate", "lastmodifydate"});
    ctx.dropColumns("folders", {"createdate", "lastmodifydate"});
    ctx.dropColumns("attachment", {"lastmodifydate"});
    // The dmemo indexes on cdate and modified go before their columns, since SQL Server refuses to
    // drop a column an index uses; their failure is dropped, as a rerun may find them gone.
    ctx.dropIndexIgnoringErrors("dmemo", "XMemoModified");
    ctx.dropIndexIgnoringErrors("dmemo", "XMemoCDate");
    ctx.dropColumns("dmemo", {"cdate", "modified"});
    // Indexes for the new columns, named like "folderscreateddate", made after the old columns are
    // dropped.
    for (const char* table : {"folders", "documents", "attachment", "dmemo"})
        for (const char* column : {"createddate", "updateddate"})
            ctx.createIndex(QLatin1String(table) + QLatin1String(column), table, column);
}

void step7_11(TStepContext& ctx) {
    ctx.addColumn("documents", "viewcount", "alter table documents add viewcount " + integer(ctx) + " Null");
    // Existing documents start with a view count of 0, while lastviewdate and lastviewtime stay
    // null.
    ctx.exec("update documents set viewcount=0");
    ctx.addColumn("documents", "lastviewdate", "alter table documents add lastviewdate " + integer(ctx) + " Null");
    ctx.addColumn("documents", "lastviewtime", "alter table documents add lastviewtime " + integer(ctx) + " Null");
}

void step7_12(TStepContext& ctx) {
    // Names are "documents" plus the column, e.g. "documentsviewcount".
    for (const char* column : {"viewcount", "lastviewdate", "lastviewtime"})
        ctx.createIndex(QStringLiteral("documents") + QLatin1String(column), "documents", column);
}

void step7_3(TStepContext& ctx) {
    const TDBDataType& dt = ctx.types();
    const QString bareText = ColumnTypeName({"filename", TColType::BareStr, 0, TColKind::Null, 0}, dt);
    ctx.createTable("qirimage", oldTable(ctx, "create table qirimage %s (imageid %s,filename %s,userid %s)",
                                         {dt.IntType + ctx.fragments().SCPrimaryKey, bareText + " null",
                                          dt.IntType + " not null default -1"}));
    ctx.createIndex("qirimageuserid", "qirimage", "userid");
    ctx.createIndex("qirimagefilename", "qirimage", "filename");
    ctx.addColumn("documents", "imageid", "alter table documents add imageid " + integer(ctx) + " Null");
    // No document has an image yet, so each one gets 0.
    ctx.exec("update documents set imageid=0");
}

void step7_5(TStepContext& ctx) {
    ctx.addColumn("folders", "flevel", FormatText("alter table folders add flevel %s  null", {integer(ctx)}));
    // Counting the depths again over a finished run would give the folders it moved to the top depth 1.
    if (!rowsWrittenBefore(ctx, "folders", "flevel")) {
        // Reserved folders get depth 0; ComputeFolderDepths then works down from them one level
        // per round.
        ctx.exec(QStringLiteral("update folders set flevel=0 where folderid<=%1").arg(LastReservedId));
        ComputeFolderDepths(ctx);
        const TDBInfo& d = ctx.conn().DBInfo;
        // Folders that no round reached (flevel still null) move to the top with depth 0.
        ctx.exec("update folders set flevel=0,fatherfolderid=0 where " + IntNullTest(d, "flevel", -1));
    }
    // Made not null last: on MariaDB this statement commits the rows above, and a rerun reads that
    // through rowsWrittenBefore.
    ctx.alterColumn("folders", "flevel", integer(ctx), true);
}

void step8_0(TStepContext& ctx) { ctx.createIndex("foldersflevel", "folders", "flevel"); }

void step8_01(TStepContext& ctx) {
    ctx.addColumn("folders", "recycled", FormatText("alter table folders add recycled %s null", {smallint(ctx)}));
    ctx.addColumn("documents", "recycled", FormatText("alter table documents add recycled %s null", {smallint(ctx)}));
    // Clearing the flags again over a finished run would lose the recycle bin's contents.
    if (!rowsWrittenBefore(ctx, "folders", "recycled")) {
        // Every row gets 0 first; then the folders and documents directly under folder 20 move to
        // the top (parent 0) and get 1.
        ctx.exec("update folders set recycled=0");
        ctx.exec("update documents set recycled=0");
        ctx.exec("update folders set fatherfolderid=0,recycled=1 where fatherfolderid=20");
        ctx.exec("update documents set folderid=0,recycled=1 where folderid=20");
    }
    // The columns were added with the small type and are made integer and not null here.
    ctx.alterColumn("folders", "recycled", integer(ctx), true);
    ctx.alterColumn("documents", "recycled", integer(ctx), true);
}

void step8_02(TStepContext& ctx) {
    // Folder 18 gets its system name and index 18 and is made visible; when ServerDBActive is true
    // it is hidden again at once.
    ctx.exec("update folders set foldername=?,mindex=18,foldervisible=1 where folderid=18", {SysFolderName(18)});
    if (ServerDBActive(&ctx.conn(), true))
        ctx.exec("update folders set foldervisible=0 where folderid =18 ");
    ctx.addColumn("documents", "lmfilename",
                  FormatText("alter table documents add lmfilename %s null", {str(ctx, 255)}));
}

void step8_03(TStepContext& ctx) {
    ctx.addColumn("documents", "filesize", FormatText("alter table documents add filesize %s null", {integer(ctx)}));
}

void step8_06(TStepContext& ctx) {
    for (const char* table : {"folders", "documents"})
        for (const char* column : {"kz1", "kz2"})
            ctx.addColumn(table, column,
                          QStringLiteral("alter table %1 add %2 ").arg(QLatin1String(table), QLatin1String(column)) +
                              str(ctx, 50) + " null");
    ctx.addColumn("folders", "foldertype", FormatText("alter table folders add foldertype %s null", {integer(ctx)}));
    if (!rowsWrittenBefore(ctx, "folders", "foldertype")) {
        // Every folder is set to 90 first, reserved folders to 100, and then the folders under
        // folder 18 get 91 through MarkFolder18Subtree.
        ctx.exec("update folders set foldertype=90");
        ctx.exec(QStringLiteral("update folders set foldertype=100 where folderid <=%1").arg(LastReservedId));
        MarkFolder18Subtree(ctx);
    }
    // As in step 7.5, the not-null change comes after the rows are written, and on MariaDB it
    // marks them as written.
    ctx.alterColumn("folders", "foldertype", integer(ctx), true);
    for (const char* table : {"folders", "documents"})
        for (const char* column : {"kz1", "kz2"})
            ctx.createIndex(QLatin1String(table) + QLatin1String(column), table, column);
}

void step8_2(TStepContext& ctx) {
    for (const char* table : {"folders", "documents"})
        ctx.addColumn(
            table, "lqx",
            FormatText(QStringLiteral("alter table %1 add lqx %s null").arg(QLatin1String(table)), {smallint(ctx)}));
    const TDBDataType& dt = ctx.types();
    // An existing dbinfo only gains vname; a new one is made with the single row id 0.
    if (!ctx.tableExists("dbinfo")) {
        ctx.createTable("dbinfo", oldTable(ctx, "create table dbinfo %s (id %s,vname %s,vint %s,vstr %s)",
                                           {dt.IntType + ctx.fragments().SCPrimaryKey, str(ctx, 20) + " null",
                                            dt.IntType + " Null", str(ctx, 30) + " not Null"}));
        ctx.exec("insert into dbinfo(id,vint,vstr) values(0,0,' ')");
    } else {
        ctx.addColumn("dbinfo", "vname", FormatText("alter table dbinfo add vname %s(20) null", {dt.StrType}));
    }
    ctx.createIndex("idx_dbinfo_vname", "dbinfo", "vname");
    // wlog's first column is the engine's identity key; the date and time columns czrq and czsj
    // are indexed together.
    ctx.createTable("wlog", oldTable(ctx,
                                     "create table wlog %s (xh %s ,czrq %s,czsj %s,ipadd %s,macadd %s,czlxbm %s,"
                                     "bz %s)",
                                     {ctx.fragments().SCPrimaryKeyIdentity, dt.IntType + " not null",
                                      dt.IntType + " not null", str(ctx, 30) + " null", str(ctx, 30) + " null",
                                      dt.IntType + " not null", str(ctx, 50) + " null"}));
    ctx.createIndex("idx_wlog_czrq", "wlog", "czrq,czsj");
    // The operation types table is made in its current form; steps 8.21, 8.22 and 10.2 refill it.
    ctx.createTable("bm_czlx", currentTable(ctx, "bm_czlx"));
}

void step8_21(TStepContext& ctx) {
    refillOperationTypes(ctx);
    // Widens ipadd to 50 characters and leaves it nullable.
    ctx.alterColumn("wlog", "ipadd", str(ctx, 50), false);
    ctx.createIndex("idx_wlog_czlxbm", "wlog", "czlxbm");
}

void step8_22(TStepContext& ctx) {
    refillOperationTypes(ctx);
    // Widens bz to 255 characters and leaves it nullable.
    ctx.alterColumn("wlog", "bz", str(ctx, 255), false);
}

void step8_3(TStepContext& ctx) {
    for (const char* table : {"folders", "documents"}) {
        const QString t = QLatin1String(table);
        // For each table the order is add, set 0, then make not null, so that no existing row
        // breaks the constraint; writing 0 again on a rerun changes nothing.
        ctx.addColumn(t, "iconid",
                      FormatText(QStringLiteral("alter table %1 add iconid %s null").arg(t), {integer(ctx)}));
        ctx.exec(QStringLiteral("update %1 set iconid=0").arg(t));
        ctx.alterColumn(t, "iconid", integer(ctx), true);
    }
    // syntaxid stays null for existing documents.
    ctx.addColumn("documents", "syntaxid", FormatText("alter table documents add syntaxid %s null", {integer(ctx)}));
}

void step8_35(TStepContext& ctx) {
    ctx.addColumn("attachment", "isfolder", FormatText("alter table attachment add isfolder %s null", {smallint(ctx)}));
    ctx.addColumn("attachment", "folderid", FormatText("alter table attachment add folderid %s null", {integer(ctx)}));
    // Existing attachments are marked as no folder and as belonging to folder 0.
    ctx.exec("update attachment set isfolder=0,folderid=0 ");
}

void step9_2(TStepContext& ctx) {
    // SQL Server drops the old table in a transaction of its own; elsewhere it goes with the step, so that a failure
    // there leaves the old variables.
    if (ctx.engine() == TDbEngine::SqlServer) {
        ctx.execIgnoringErrors("drop table dbinfo");
        ctx.commitAndContinue();
    } else {
        ctx.dropTableIfPresent("dbinfo");
    }
    // dbinfo is made again in its current form and gets the reserved variables; rows of the old
    // table are not carried over.
    ctx.createTable("dbinfo", currentTable(ctx, "dbinfo"));
    for (const TSqlStatement& s : InsertReservedVariables())
        ctx.exec(s.Sql, s.Params);
    // The index comes after the inserts, in the same step.
    ctx.createIndex("idx_dbinfo_vname", "dbinfo", "vname");
    // The mark of a server database. MariaDB is one here as SQL Server is (the product's other server types never
    // reach this console), as creation marks it.
    if (!ctx.conn().DBInfo.isFile())
        ctx.exec("update dbinfo set vvalue='1' where id=0 ");
    else
        ctx.exec("update dbinfo set vvalue='0' where id=0 ");
}

void step10_0(TStepContext& ctx) {
    ctx.createTable("rtable", currentTable(ctx, "rtable"));
    ctx.createIndex("rtablerdguid", "rtable", "rdguid");
    ctx.addColumn("documents", "dguid",
                  FormatText("alter table documents add dguid %s(18) null", {ctx.types().StrType}));
    // Every document gets a distinct key before the unique index is made; the index comes last so
    // that no existing row breaks it.
    GiveDocumentKeys(ctx);
    ctx.createIndex("documentsdguid", "documents", "dguid", true);
}

void step10_2(TStepContext& ctx) {
    refillOperationTypes(ctx);
    // On SQLite only the refill runs, and the keywords columns keep their type.
    if (ctx.engine() == TDbEngine::Sqlite)
        return;
    // Widens keywords to 100 characters on the other engines.
    for (const char* table : {"folders", "documents", "attachment"})
        ctx.alterColumn(table, "keywords", str(ctx, 100), false);
}

} // namespace

// Builds the list on the first call and returns that same list on every later call.
const QList<TUpgradeStep>& UpgradeStepTable() {
    using A = TAfterCommit;
    // Entries stand in rising version order; only 6.5 and 9.2 have an after-commit action (Role
    // and RoleQuietly).
    static const QList<TUpgradeStep> steps = {
        {"4.8", false, versionMarkOnly, A::None},
        {"4.86", false, versionMarkOnly, A::None},
        {"4.87", false, versionMarkOnly, A::None},
        {"4.9", false, step4_9, A::None},
        {"5.0", true, RecompressRichTexts, A::None},
        {"5.2", true, step5_2, A::None},
        {"5.3", true, step5_3, A::None},
        {"6.1", true, step6_1, A::None},
        {"6.5", true, step6_5, A::Role},
        {"6.6", true, step6_6, A::None},
        {"7.01", true, versionMarkOnly, A::None},
        {"7.03", true, step7_03, A::None},
        {"7.05", true, versionMarkOnly, A::None},
        {"7.1", true, step7_1, A::None},
        {"7.11", true, step7_11, A::None},
        {"7.12", true, step7_12, A::None},
        {"7.21", false, versionMarkOnly, A::None},
        {"7.3", false, step7_3, A::None},
        {"7.33", false, versionMarkOnly, A::None},
        {"7.36", false, versionMarkOnly, A::None},
        {"7.5", false, step7_5, A::None},
        {"8.0", false, step8_0, A::None},
        {"8.01", false, step8_01, A::None},
        {"8.02", false, step8_02, A::None},
        {"8.03", false, step8_03, A::None},
        {"8.06", false, step8_06, A::None},
        {"8.2", false, step8_2, A::None},
        {"8.21", false, step8_21, A::None},
        {"8.22", false, step8_22, A::None},
        {"8.3", false, step8_3, A::None},
        {"8.35", false, step8_35, A::None},
        {"9.2", false, step9_2, A::RoleQuietly},
        {"10.0", false, step10_0, A::None},
        {"10.2", false, step10_2, A::None},
    };
    return steps;
}
