/*
 * Builds test databases laid out as older releases left them, for the versions OldDatabaseVersions
 * lists, and the sample rows that go into them. The Columns and Indexes tables record the step
 * that brought each column and index and the step that removed it. TWriter reads them to create
 * each table as one version had it and to insert only the columns that version had.
 * MakeOldDatabase creates every table first, then fills all rows in one transaction through the
 * write* functions and stamps the version last. folderAt and DocumentFolderAt compute where
 * folders and documents stand after the upgrade steps up to a version, and SmallOldDatabase and
 * LargeOldDatabase supply rows with edge cases for those steps.
 */
#include "OldDatabases.h"
#include "db/Transaction.h"

#include "db/DBConnPoolFunc.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "support/Compression.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <random>

namespace {

using K = TColKind;
using T = TColType;

// Turns a version text such as "8.06" into a TDBVersion through TextToVersion; the value starts at
// 0 and is whatever TextToVersion leaves in it.
TDBVersion v(const char* text) {
    TDBVersion version = 0;
    TextToVersion(QLatin1String(text), version);
    return version;
}

// ---------------------------------------------------------------------------------------------------------------
// The layout's history: every column and index that a version between 4.7 and 10.2 had, with the step that brought
// it and the one that took it away, in the order an upgraded table has its columns (steps add at the end).

struct THistColumn {
    const char* Table;
    const char* Name;
    // Type, Length, Kind and Default go unchanged to ColumnDeclaration, except that createTable
    // swaps Length for WideLength once Widened is reached.
    T Type;
    // The declared size of Str columns; 0 for every other type in this table, BareStr included.
    int Length;
    K Kind;
    // Only qirimage.userid sets this to a value other than 0 (-1), and its kind is NotNullDefault.
    int Default;
    // Since and Until bound a half-open range checked by within: the column exists from Since up
    // to, but not at, Until.
    const char* Since;             // nullptr: in 4.7 already
    const char* Until;             // nullptr: still there in 10.2
    const char* Widened = nullptr; // the step that made the text column longer
    int WideLength = 0;
};

// A table's rows must stay in the order of its columns, because columnsAt and createTable walk the
// array as it stands. A table whose layout was replaced at once, such as attachment at 5.2, has
// two runs whose ranges do not overlap. Example: at 6.1 attachment has attachmentid, fileid,
// filename, filesize, lastmodifydate and sourcefilename; sourcepath is gone because its Until is
// 6.1.
const THistColumn Columns[] = {
    {"folders", "folderid", T::Int, 0, K::Key, 0, nullptr, nullptr},
    {"folders", "foldername", T::Str, 255, K::NotNull, 0, nullptr, nullptr},
    {"folders", "fatherfolderid", T::Int, 0, K::NotNull, 0, nullptr, nullptr},
    {"folders", "folderauthor", T::Str, 20, K::Null, 0, nullptr, nullptr},
    {"folders", "folderpassword", T::Str, 40, K::Null, 0, nullptr, nullptr},
    {"folders", "createdate", T::Date, 0, K::Null, 0, nullptr, "7.1"},
    {"folders", "lastmodifydate", T::Date, 0, K::Null, 0, nullptr, "7.1"},
    {"folders", "mindex", T::Int, 0, K::NotNull, 0, nullptr, nullptr},
    {"folders", "foldervisible", T::Byte, 0, K::NotNull, 0, nullptr, nullptr},
    {"folders", "keywords", T::Str, 40, K::Null, 0, "6.6", nullptr, "10.2", 100},
    {"folders", "updateddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"folders", "updatedtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"folders", "createddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"folders", "createdtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"folders", "flevel", T::Int, 0, K::NotNull, 0, "7.5", nullptr},
    {"folders", "recycled", T::Int, 0, K::NotNull, 0, "8.01", nullptr},
    {"folders", "kz1", T::Str, 50, K::Null, 0, "8.06", nullptr},
    {"folders", "kz2", T::Str, 50, K::Null, 0, "8.06", nullptr},
    {"folders", "foldertype", T::Int, 0, K::NotNull, 0, "8.06", nullptr},
    {"folders", "lqx", T::Byte, 0, K::Null, 0, "8.2", nullptr},
    {"folders", "iconid", T::Int, 0, K::NotNull, 0, "8.3", nullptr},

    {"documents", "fileid", T::Int, 0, K::Key, 0, nullptr, nullptr},
    {"documents", "filename", T::Str, 255, K::NotNull, 0, nullptr, nullptr},
    {"documents", "htmfilename", T::Str, 255, K::Null, 0, nullptr, nullptr},
    {"documents", "folderid", T::Int, 0, K::NotNull, 0, nullptr, nullptr},
    {"documents", "fileauthor", T::Str, 20, K::Null, 0, nullptr, nullptr},
    {"documents", "filepassword", T::Str, 40, K::Null, 0, nullptr, nullptr},
    {"documents", "createdate", T::Date, 0, K::Null, 0, nullptr, "7.1"},
    {"documents", "lastmodifydate", T::Date, 0, K::Null, 0, nullptr, "7.1"},
    {"documents", "filetype", T::Byte, 0, K::NotNull, 0, nullptr, nullptr},
    {"documents", "mindex", T::Int, 0, K::NotNull, 0, nullptr, nullptr},
    {"documents", "acc", T::Int, 0, K::Null, 0, "4.9", nullptr},
    {"documents", "sourcefilename", T::Str, 255, K::Null, 0, "5.3", nullptr},
    {"documents", "keywords", T::Str, 40, K::Null, 0, "6.6", nullptr, "10.2", 100},
    {"documents", "createddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"documents", "createdtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"documents", "updateddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"documents", "updatedtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"documents", "viewcount", T::Int, 0, K::Null, 0, "7.11", nullptr},
    {"documents", "lastviewdate", T::Int, 0, K::Null, 0, "7.11", nullptr},
    {"documents", "lastviewtime", T::Int, 0, K::Null, 0, "7.11", nullptr},
    {"documents", "imageid", T::Int, 0, K::Null, 0, "7.3", nullptr},
    {"documents", "recycled", T::Int, 0, K::NotNull, 0, "8.01", nullptr},
    {"documents", "lmfilename", T::Str, 255, K::Null, 0, "8.02", nullptr},
    {"documents", "filesize", T::Int, 0, K::Null, 0, "8.03", nullptr},
    {"documents", "kz1", T::Str, 50, K::Null, 0, "8.06", nullptr},
    {"documents", "kz2", T::Str, 50, K::Null, 0, "8.06", nullptr},
    {"documents", "lqx", T::Byte, 0, K::Null, 0, "8.2", nullptr},
    {"documents", "iconid", T::Int, 0, K::NotNull, 0, "8.3", nullptr},
    {"documents", "syntaxid", T::Int, 0, K::Null, 0, "8.3", nullptr},
    {"documents", "dguid", T::Str, 18, K::Null, 0, "10.0", nullptr},

    {"filecontent", "fileid", T::Int, 0, K::Key, 0, nullptr, nullptr},
    {"filecontent", "filecontent", T::Blob, 0, K::Null, 0, nullptr, nullptr},

    // Before 5.2 "attachment" is the old list of a document's attachments, which 4.9 counts; the attachments
    // themselves are in "accessory" and "accessorycontent".
    {"attachment", "attachmentid", T::Int, 0, K::Key, 0, nullptr, "5.2"},
    {"attachment", "fileid", T::Int, 0, K::NotNull, 0, nullptr, "5.2"},
    {"attachment", "filename", T::Str, 100, K::NotNull, 0, nullptr, "5.2"},
    {"accessory", "attachmentid", T::Int, 0, K::Key, 0, nullptr, "5.2"},
    {"accessory", "fileid", T::Int, 0, K::NotNull, 0, nullptr, "5.2"},
    {"accessory", "filename", T::Str, 100, K::NotNull, 0, nullptr, "5.2"},
    {"accessory", "filesize", T::Int, 0, K::NotNull, 0, nullptr, "5.2"},
    {"accessory", "sourcepath", T::Str, 255, K::NotNull, 0, nullptr, "5.2"},
    {"accessory", "lastmodifydate", T::Date, 0, K::NotNull, 0, nullptr, "5.2"},
    {"accessorycontent", "attachmentid", T::Int, 0, K::Key, 0, nullptr, "5.2"},
    {"accessorycontent", "filecontent", T::Blob, 0, K::Null, 0, nullptr, "5.2"},

    {"attachment", "attachmentid", T::Int, 0, K::Key, 0, "5.2", nullptr},
    {"attachment", "fileid", T::Int, 0, K::NotNull, 0, "5.2", nullptr},
    {"attachment", "filename", T::Str, 100, K::NotNull, 0, "5.2", nullptr},
    {"attachment", "filesize", T::Int, 0, K::NotNull, 0, "5.2", nullptr},
    {"attachment", "sourcepath", T::Str, 255, K::NotNull, 0, "5.2", "6.1"},
    {"attachment", "lastmodifydate", T::Date, 0, K::NotNull, 0, "5.2", "7.1"},
    {"attachment", "sourcefilename", T::Str, 255, K::Null, 0, "5.3", nullptr},
    {"attachment", "keywords", T::Str, 40, K::Null, 0, "6.6", nullptr, "10.2", 100},
    {"attachment", "shortcut", T::Byte, 0, K::NotNullDefault, 0, "7.03", nullptr},
    {"attachment", "updateddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"attachment", "updatedtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"attachment", "createddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"attachment", "createdtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"attachment", "isfolder", T::Byte, 0, K::Null, 0, "8.35", nullptr},
    {"attachment", "folderid", T::Int, 0, K::Null, 0, "8.35", nullptr},
    {"attachmentcontent", "attachmentid", T::Int, 0, K::Key, 0, "5.2", nullptr},
    {"attachmentcontent", "filecontent", T::Blob, 0, K::Null, 0, "5.2", nullptr},

    {"dmemo", "fileid", T::Int, 0, K::Null, 0, "6.5", nullptr},
    {"dmemo", "memoid", T::Int, 0, K::NotNull, 0, "6.5", nullptr},
    {"dmemo", "userid", T::Int, 0, K::NotNull, 0, "6.5", nullptr},
    {"dmemo", "xmemo", T::Blob, 0, K::Null, 0, "6.5", nullptr},
    {"dmemo", "cdate", T::Date, 0, K::NotNull, 0, "6.5", "7.1"},
    {"dmemo", "modified", T::Date, 0, K::NotNull, 0, "6.5", "7.1"},
    {"dmemo", "createddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"dmemo", "createdtime", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"dmemo", "updateddate", T::Int, 0, K::Null, 0, "7.1", nullptr},
    {"dmemo", "updatedtime", T::Int, 0, K::Null, 0, "7.1", nullptr},

    {"qirimage", "imageid", T::Int, 0, K::Key, 0, "7.3", nullptr},
    {"qirimage", "filename", T::BareStr, 0, K::Null, 0, "7.3", nullptr},
    {"qirimage", "userid", T::Int, 0, K::NotNullDefault, -1, "7.3", nullptr},

    // The old variables: there before 8.2 only in some databases (see tableAt).
    {"dbinfo", "id", T::Int, 0, K::Key, 0, nullptr, "9.2"},
    {"dbinfo", "vint", T::Int, 0, K::Null, 0, nullptr, "9.2"},
    {"dbinfo", "vstr", T::Str, 30, K::NotNull, 0, nullptr, "9.2"},
    {"dbinfo", "vname", T::Str, 20, K::Null, 0, "8.2", "9.2"},

    {"wlog", "xh", T::Int, 0, K::Identity, 0, "8.2", nullptr},
    {"wlog", "czrq", T::Int, 0, K::NotNull, 0, "8.2", nullptr},
    {"wlog", "czsj", T::Int, 0, K::NotNull, 0, "8.2", nullptr},
    {"wlog", "ipadd", T::Str, 30, K::Null, 0, "8.2", nullptr, "8.21", 50},
    {"wlog", "macadd", T::Str, 30, K::Null, 0, "8.2", nullptr},
    {"wlog", "czlxbm", T::Int, 0, K::NotNull, 0, "8.2", nullptr},
    {"wlog", "bz", T::Str, 50, K::Null, 0, "8.2", nullptr, "8.22", 255},
};

// One index of the history, alive over the same half-open Since..Until range as a column.
struct THistIndex {
    const char* Table;
    const char* Name;
    // A comma-separated column list pasted into the create index statement as it stands.
    const char* Columns;
    const char* Since;
    const char* Until;
};

// An index is made only if its table is made at that version, so its columns must exist over its
// whole range. The rows here keep to that: documentsviewcount starts at 7.12, after viewcount's
// 7.11, and XMemoCDate ends at 7.1 together with cdate.
const THistIndex Indexes[] = {
    {"folders", "foldersfatherfoldidindex", "fatherfolderid", nullptr, nullptr},
    {"folders", "foldersmindex", "mindex", nullptr, nullptr},
    {"folders", "folderskeywords", "keywords", "6.6", nullptr},
    {"folders", "folderscreateddate", "createddate", "7.1", nullptr},
    {"folders", "foldersupdateddate", "updateddate", "7.1", nullptr},
    {"folders", "foldersflevel", "flevel", "8.0", nullptr},
    {"folders", "folderskz1", "kz1", "8.06", nullptr},
    {"folders", "folderskz2", "kz2", "8.06", nullptr},
    {"documents", "docmindex", "mindex", nullptr, nullptr},
    {"documents", "documentsfoldidindex", "folderid", nullptr, nullptr},
    {"documents", "documentskeywords", "keywords", "6.6", nullptr},
    {"documents", "documentscreateddate", "createddate", "7.1", nullptr},
    {"documents", "documentsupdateddate", "updateddate", "7.1", nullptr},
    {"documents", "documentsviewcount", "viewcount", "7.12", nullptr},
    {"documents", "documentslastviewdate", "lastviewdate", "7.12", nullptr},
    {"documents", "documentslastviewtime", "lastviewtime", "7.12", nullptr},
    {"documents", "documentskz1", "kz1", "8.06", nullptr},
    {"documents", "documentskz2", "kz2", "8.06", nullptr},
    {"accessory", "accessoryfileid", "fileid", nullptr, "5.2"},
    {"attachment", "attachmentkeywords", "keywords", "6.6", nullptr},
    {"attachment", "attachmentcreateddate", "createddate", "7.1", nullptr},
    {"attachment", "attachmentupdateddate", "updateddate", "7.1", nullptr},
    {"dmemo", "pk_dmemo", "fileid,memoid", "6.5", nullptr},
    {"dmemo", "XMemoUserID", "userid", "6.5", nullptr},
    {"dmemo", "XMemoCDate", "cdate", "6.5", "7.1"},
    {"dmemo", "XMemoModified", "modified", "6.5", "7.1"},
    {"dmemo", "dmemocreateddate", "createddate", "7.1", nullptr},
    {"dmemo", "dmemoupdateddate", "updateddate", "7.1", nullptr},
    {"qirimage", "qirimageuserid", "userid", "7.3", nullptr},
    {"qirimage", "qirimagefilename", "filename", "7.3", nullptr},
    {"dbinfo", "idx_dbinfo_vname", "vname", "8.2", nullptr},
    {"wlog", "idx_wlog_czrq", "czrq,czsj", "8.2", nullptr},
    {"wlog", "idx_wlog_czlxbm", "czlxbm", "8.21", nullptr},
};

// The tables in the order they are made; the server half's three are made as creation makes them.
const char* const TableOrder[] = {
    "folders",           "documents", "filecontent", "attachment", "accessory", "accessorycontent",
    "attachmentcontent", "dmemo",     "qirimage",    "dbinfo",     "wlog"};
// From 9.2 dbinfo is built from the current definition by createCurrentTable, so tableAt skips its
// history rows at those versions.
const char* const CurrentTablesFrom92[] = {"dbinfo"}; // 9.2 made it anew, as creation does
// Made from 8.2 on, before any rows are written, so the statements writeLaterTables runs at those
// versions have their table.
const char* const CurrentTablesFrom82[] = {"bm_czlx"};

// Half-open range test with nullptr as an open end. Example: at 7.1, createdate (Until 7.1) is out
// and createddate (Since 7.1) is in.
bool within(TDBVersion at, const char* since, const char* until) {
    return (!since || at >= v(since)) && (!until || at < v(until));
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

QMap<int, int> parentsOf(const TOldDbRows& rows);
TFolderState folderAt(const QMap<int, int>& parents, const TOldFolder& folder, TDBVersion at);

// Creates and fills tables as they stood at version FAt. All writes go through the borrowed
// connection, which must outlive the writer. The data types and SQL fragments are copied from it
// once, at construction.
class TWriter {
public:
    TWriter(TConnInfo& c, TDBVersion at) : FConn(c), FAt(at), FTypes(c.dataTypes()), FFragments(c.fragments()) {}

    // Inclusive: holds at the named version and at every later one.
    bool at(const char* version) const { return FAt >= v(version); }
    qint8 dbType() const { return FConn.DBInfo.DBType; }
    bool sqliteFormat() const { return FConn.DBInfo.SqliteFormat; }
    TDBVersion version() const { return FAt; }

    // Rethrows a database error with the failing SQL appended, so one bad statement among the long
    // create and insert runs can be found.
    void exec(const QString& sql, const QVariantList& params = {}) {
        try {
            ExecSQLText(FConn, sql, false, params);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError(e.message() + QStringLiteral(" in: ") + sql);
        }
    }

    // Inserts rows of the columns that the table has at this version; values of columns it lacks are left out.
    void insert(const char* table, const QList<QVariantMap>& rows) {
        // An empty list prepares no statement, so a table with no rows needs no column list.
        if (rows.isEmpty())
            return;
        // The order of names fixes both the column list and the order of the bound values.
        const QStringList names = columnsAt(table);
        std::unique_ptr<TDbStatement> statement =
            FConn.Conn->prepare(QStringLiteral("insert into %1(%2) values(%3)")
                                    .arg(QLatin1String(table), names.join(u','),
                                         QStringList(names.size(), QStringLiteral("?")).join(u',')));
        for (const QVariantMap& row : rows) {
            QVariantList values;
            // A key that is missing from the row binds as a default-constructed QVariant. Keys for
            // columns the table lacks at this version are never read, so rows can carry every
            // version's fields.
            for (const QString& name : names)
                values.append(row.value(name));
            // One exec per row, all on the same prepared statement.
            statement->exec(values);
        }
    }

    // The columns of a table of the history at this version; those of a table made as creation makes it.
    QStringList columnsAt(const char* table) const {
        QStringList names;
        // Tells a history table that has no columns at this version (empty result, which tableAt
        // reads as "not made") from a table absent from the history, which takes the current
        // definition.
        bool inHistory = false;
        for (const THistColumn& c : Columns) {
            inHistory = inHistory || qstrcmp(c.Table, table) == 0;
            if (qstrcmp(c.Table, table) == 0 && within(FAt, c.Since, c.Until))
                names.append(QLatin1String(c.Name));
        }
        // Reached for qx, czy, dw and bm_czlx, the tables MakeOldDatabase builds with
        // createCurrentTable.
        if (!inHistory)
            for (const TColumnDef& c : FindTable(QLatin1String(table))->Columns)
                names.append(QLatin1String(c.Name));
        return names;
    }

    // Declares the columns that are present at FAt in array order, then runs one create index for
    // each index present at FAt.
    void createTable(const char* table) {
        QStringList columns;
        for (const THistColumn& c : Columns) {
            if (qstrcmp(c.Table, table) != 0 || !within(FAt, c.Since, c.Until))
                continue;
            // Example: documents.keywords is declared 40 long up to 10.2 and 100 from 10.2;
            // wlog.ipadd is 30 before 8.21 and 50 from then on.
            const int length = c.Widened && at(c.Widened) ? c.WideLength : c.Length;
            columns.append(QLatin1String(c.Name) + u' ' +
                           ColumnDeclaration({c.Name, c.Type, length, c.Kind, c.Default}, FTypes, FFragments));
        }
        // The table options fragment goes after the closing parenthesis of the column list.
        exec(QStringLiteral("create table %1 (%2)").arg(QLatin1String(table), columns.join(u',')) +
             FFragments.SCTableOptions);
        for (const THistIndex& i : Indexes)
            if (qstrcmp(i.Table, table) == 0 && within(FAt, i.Since, i.Until))
                exec(QStringLiteral("create index %1 on %2(%3)")
                         .arg(QLatin1String(i.Name), QLatin1String(table), QLatin1String(i.Columns)));
    }

    // Uses the same create statement and index statements that creation of a new database takes
    // from the definition, so these tables match the current layout at every version.
    void createCurrentTable(const char* name) {
        const TTableDef& table = *FindTable(QLatin1String(name));
        exec(CreateTableStatement(table, FTypes, FFragments));
        for (const QString& index : table.Indexes)
            exec(index);
    }

private:
    // Borrowed from the caller; the writer neither owns it nor closes it.
    TConnInfo& FConn;
    const TDBVersion FAt;
    TDBDataType FTypes;
    TSQLStrConst FFragments;
};

// Whether MakeOldDatabase creates this history table at the writer's version. Apart from the two
// dbinfo cases, a table exists when at least one of its columns is in range: dmemo only from 6.5,
// accessory only before 5.2.
bool tableAt(const TWriter& w, const char* table, const TOldDbRows& rows) {
    // Before 8.2 dbinfo exists only in databases whose rows have variables. writeLaterTables uses
    // the same test, so rows go only into a table that was made.
    if (qstrcmp(table, "dbinfo") == 0 && !w.at("8.2") && rows.Variables.isEmpty())
        return false;
    if (qstrcmp(table, "dbinfo") == 0 && w.at("9.2"))
        return false; // made anew below
    return !w.columnsAt(table).isEmpty();
}

// An invalid date-time binds as a null typed as QDateTime instead of an invalid value.
QVariant dateTime(const QDateTime& dt) {
    return dt.isValid() ? QVariant(dt) : QVariant(QMetaType(QMetaType::QDateTime));
}

// The date-time of a row as the version keeps it: one column before 7.1, a date and a time column from then on.
void putStamp(const TWriter& w, QVariantMap& row, const char* oldName, const char* dateName, const char* timeName,
              const QDateTime& dt) {
    // An invalid dt gives 0 in both integer columns from 7.1 on, and a typed null in the single
    // column before 7.1.
    if (!w.at("7.1")) {
        row.insert(QLatin1String(oldName), dateTime(dt));
        return;
    }
    row.insert(QLatin1String(dateName), IntegerDate(dt));
    row.insert(QLatin1String(timeName), IntegerTime(dt));
}

// Writes one row per folder, with parent, level, kind and recycled flag taken from folderAt at the
// writer's version.
void writeFolders(TWriter& w, const TOldDbRows& rows) {
    // Built once and shared by every folderAt call below.
    const QMap<int, int> parents = parentsOf(rows);
    QList<QVariantMap> out;
    for (const TOldFolder& f : rows.Folders) {
        const TFolderState state = folderAt(parents, f, w.version());
        // The root gets a null author and the others get author0 to author6 by Id % 7. Fields such
        // as keywords (from 6.6) and iconid (from 8.3) are dropped by insert at versions whose
        // table lacks them.
        QVariantMap r{{"folderid", f.Id},
                      {"foldername", f.Name},
                      {"fatherfolderid", state.Parent},
                      {"folderauthor", f.Id == 0 ? QString() : QStringLiteral("author%1").arg(f.Id % 7)},
                      {"folderpassword", QVariant(QMetaType(QMetaType::QString))},
                      {"mindex", f.Mindex},
                      {"foldervisible", f.Visible ? 1 : 0},
                      {"keywords", f.Id > 20 ? QVariant(QStringLiteral("kw%1").arg(f.Id)) : QVariant()},
                      {"iconid", 0}};
        // 8.02 gave folder 18 its current name and place.
        if (f.Id == 18 && w.at("8.02")) {
            // The folder's visible flag becomes 0 when IsServerType holds for the connection's
            // type, and 1 otherwise.
            r["foldername"] = SysFolderName(18);
            r["mindex"] = 18;
            r["foldervisible"] = IsServerType(w.dbType(), !w.sqliteFormat()) ? 0 : 1;
        }
        putStamp(w, r, "createdate", "createddate", "createdtime", f.Created);
        putStamp(w, r, "lastmodifydate", "updateddate", "updatedtime", f.Modified);
        // folderAt fills these only from the versions that have the column (7.5, 8.06, 8.01), so
        // older rows leave them out.
        if (state.Level)
            r.insert("flevel", *state.Level);
        if (state.Kind)
            r.insert("foldertype", *state.Kind);
        if (state.Recycled)
            r.insert("recycled", *state.Recycled);
        out.append(r);
    }
    w.insert("folders", out);
}

// writeDocuments calls this only when Bytes holds a non-empty array, so the dereference always has
// a value.
QByteArray stored(const TWriter& w, const TOldDocument& d) {
    // 5.0 recompressed the rich texts at level 6; before it every content was written at 9.
    return qircompressstream(*d.Bytes, d.Kind == 0 && w.at("5.0") ? 6 : 9);
}

void writeDocuments(TWriter& w, const TOldDbRows& rows) {
    // DocumentFolderAt takes the version as text.
    const QString version = VersionToText(w.version());
    QList<QVariantMap> documents;
    QList<QVariantMap> contents;
    // Every reserved id 0..LastReservedId gets a content row carrying only fileid, so its
    // filecontent binds as a default QVariant.
    for (int id = 0; id <= LastReservedId; ++id)
        contents.append({{"fileid", id}});
    for (const TOldDocument& d : rows.Documents) {
        // acc counts the document's attachments (the column exists from 4.9), and the last-view
        // fields are null unless viewcount is non-zero. recycled and DocumentFolderAt agree: a
        // document in folder 20 is flagged 1 and, from 8.01, moved to folder 0.
        QVariantMap r{{"fileid", d.Id},
                      {"filename", d.Name},
                      {"htmfilename", QVariant(QMetaType(QMetaType::QString))},
                      {"folderid", DocumentFolderAt(d, version)},
                      {"fileauthor", QStringLiteral("writer%1").arg(d.Id % 5)},
                      {"filetype", d.Kind},
                      {"mindex", d.Id % 10},
                      {"acc", AttachmentCount(rows, d.Id)},
                      {"sourcefilename", QStringLiteral("C:\\Docs\\%1.txt").arg(d.Id)},
                      {"keywords", QStringLiteral("doc%1").arg(d.Id)},
                      {"viewcount", d.ViewCount},
                      {"lastviewdate", d.ViewCount ? QVariant(20160102) : QVariant()},
                      {"lastviewtime", d.ViewCount ? QVariant(93005) : QVariant()},
                      {"imageid", 0},
                      {"recycled", d.Folder == 20 ? 1 : 0},
                      {"iconid", 0}};
        // filesize stays unset unless the document gives one, as 103 and 107 do.
        if (d.FileSize)
            r.insert("filesize", *d.FileSize);
        putStamp(w, r, "createdate", "createddate", "createdtime", d.Created);
        putStamp(w, r, "lastmodifydate", "updateddate", "updatedtime", d.Modified);
        documents.append(r);
        // No content row when Bytes is nullopt (document 106). An empty array (105) is stored as
        // an empty QByteArray without compressing.
        if (d.Bytes)
            contents.append({{"fileid", d.Id}, {"filecontent", d.Bytes->isEmpty() ? QByteArray() : stored(w, d)}});
    }
    w.insert("documents", documents);
    w.insert("filecontent", contents);
}

void writeAttachments(TWriter& w, const TOldDbRows& rows) {
    QList<QVariantMap> list;
    QList<QVariantMap> contents;
    for (const TOldAttachment& a : rows.Attachments) {
        // Carries the columns of both layouts. insert keeps attachmentid, fileid and filename for
        // the old attachment list, and the six accessory columns for accessory.
        QVariantMap r{{"attachmentid", a.Id},
                      {"fileid", a.FileId},
                      {"filename", a.Name},
                      {"filesize", a.Bytes.size()},
                      {"sourcepath", a.SourcePath},
                      {"lastmodifydate", dateTime(a.Modified)},
                      {"sourcefilename", a.SourcePath},
                      {"keywords", QStringLiteral("att%1").arg(a.Id)},
                      {"shortcut", 0},
                      {"isfolder", 0},
                      {"folderid", 0}};
        // Created and updated stamps both come from Modified, since an attachment has only one
        // date.
        if (w.at("7.1")) {
            r.insert("createddate", IntegerDate(a.Modified));
            r.insert("createdtime", IntegerTime(a.Modified));
            r.insert("updateddate", IntegerDate(a.Modified));
            r.insert("updatedtime", IntegerTime(a.Modified));
        }
        list.append(r);
        contents.append({{"attachmentid", a.Id}, {"filecontent", a.Bytes}});
    }
    // Before 5.2 the same list fills both the old attachment list and accessory, and the contents
    // go to accessorycontent; from 5.2 they go to attachment and attachmentcontent.
    if (w.at("5.2")) {
        w.insert("attachment", list);
        w.insert("attachmentcontent", contents);
    } else {
        w.insert("attachment", list); // the old list: the same ids, documents and names
        w.insert("accessory", list);
        w.insert("accessorycontent", contents);
    }
}

void writeMemos(TWriter& w, const TOldDbRows& rows) {
    // dmemo exists only from 6.5, so older versions write no memos.
    if (!w.at("6.5"))
        return;
    QList<QVariantMap> out;
    for (const TOldMemo& m : rows.Memos) {
        QVariantMap r{{"fileid", m.FileId}, {"memoid", m.MemoId}, {"userid", m.UserId}, {"xmemo", m.Text}};
        putStamp(w, r, "cdate", "createddate", "createdtime", m.Created);
        putStamp(w, r, "modified", "updateddate", "updatedtime", m.Modified);
        out.append(r);
    }
    w.insert("dmemo", out);
}

// Fills qx, czy and dw, which are made from their current definitions at every version.
void writeServerRows(TWriter& w, const TOldDbRows& rows) {
    QList<QVariantMap> permissions;
    for (const TOldPermission& p : rows.Permissions)
        permissions.append(
            {{"userid", p.UserId}, {"folderid", p.FolderId}, {"qx", p.Level == 3 && w.at("6.5") ? 4 : p.Level}});
    w.insert("qx", permissions);
    w.insert("czy", {{{"userid", 1}, {"loginname", "ann"}, {"username", "Ann O'Neil"}, {"unitid", 1}},
                     {{"userid", 2}, {"loginname", "li"}, {"username", QString::fromUtf16(u"李明")}, {"unitid", 2}}});
    w.insert("dw", {{{"unitid", 1}, {"unit", "Default Group"}}, {{"unitid", 2}, {"unit", "Accounts"}}});
}

void writeLaterTables(TWriter& w, const TOldDbRows& rows) {
    // Mirrors tableAt's dbinfo test. vname is set but dropped before 8.2, when the column does not
    // yet exist.
    if (!w.at("9.2") && (w.at("8.2") || !rows.Variables.isEmpty())) {
        QList<QVariantMap> variables;
        for (const TOldVariable& var : rows.Variables)
            variables.append({{"id", var.Id}, {"vint", var.VInt}, {"vstr", var.VStr}, {"vname", QString()}});
        w.insert("dbinfo", variables);
    }
    // From 9.2 the old variables are not carried over. The reserved variables are inserted
    // instead, and id 0's vvalue is set to "1" when IsServerType holds and to "0" otherwise.
    if (w.at("9.2")) {
        for (const TSqlStatement& s : InsertReservedVariables())
            w.exec(s.Sql, s.Params);
        w.exec(QStringLiteral("update dbinfo set vvalue=? where id=0"),
               {IsServerType(w.dbType(), !w.sqliteFormat()) ? QStringLiteral("1") : QStringLiteral("0")});
    }
    if (w.at("7.3"))
        w.insert("qirimage", {{{"imageid", 1}, {"filename", "a"}, {"userid", 1}}});
    if (w.at("8.2")) {
        // xh is left out because it is an identity column. Then the statements of
        // RefillOperationTypes run, only from 8.2 on and inside the same transaction.
        w.insert("wlog", {{{"czrq", 20160102}, {"czsj", 93005}, {"ipadd", "10.0.0.7"}, {"czlxbm", 120}, {"bz", "x"}}});
        for (const TSqlStatement& s : RefillOperationTypes())
            w.exec(s.Sql, s.Params);
    }
}

// The depth of each folder that the rounds of 7.5 reach: through its parents to the root or a system folder.
std::optional<int> depth(const QMap<int, int>& parents, int id, QSet<int>& seen) {
    // Any reserved id counts as a top with depth 0. Example chain: 23→22→21→0 gives depth(21)=1,
    // depth(22)=2 and depth(23)=3.
    if (id <= LastReservedId)
        return 0;
    // A parent id absent from the map, or one seen before on this walk, makes the folder
    // unreachable: folder 33's parent 999 has no row, and the loop 31→32→31 meets 31 again.
    if (seen.contains(id) || !parents.contains(id))
        return std::nullopt;
    seen.insert(id);
    const std::optional<int> above = depth(parents, parents[id], seen);
    return above ? std::optional<int>(*above + 1) : std::nullopt;
}

} // namespace

// The versions the tests build old databases at, in ascending order.
const QStringList& OldDatabaseVersions() {
    static const QStringList versions = {"4.7", "6.1", "7.05", "8.01", "8.03", "9.2"};
    return versions;
}

// Packs a date into yyyymmdd, e.g. 29 Feb 2016 gives 20160229; an invalid date-time gives 0.
int IntegerDate(const QDateTime& dt) {
    if (!dt.isValid())
        return 0;
    const QDate d = dt.date();
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Packs a time into hhmmss, e.g. 09:30:05 gives 93005; an invalid date-time gives 0.
int IntegerTime(const QDateTime& dt) {
    if (!dt.isValid())
        return 0;
    const QTime t = dt.time();
    return t.hour() * 10000 + t.minute() * 100 + t.second();
}

namespace {

// Maps each folder id to its parent; if an id repeats, the last row wins.
QMap<int, int> parentsOf(const TOldDbRows& rows) {
    QMap<int, int> parents;
    for (const TOldFolder& f : rows.Folders)
        parents.insert(f.Id, f.Parent);
    return parents;
}

// Applies in order the folder steps of 7.5 (level), 8.01 (recycle bin) and 8.06 (kind), each only
// when at has reached it. Reserved folders keep their parent and get fixed values.
TFolderState folderAt(const QMap<int, int>& parents, const TOldFolder& folder, TDBVersion at) {
    TFolderState s{folder.Parent, std::nullopt, std::nullopt, std::nullopt};
    if (folder.Id <= LastReservedId) {
        if (at >= v("7.5"))
            s.Level = 0;
        if (at >= v("8.01"))
            s.Recycled = 0;
        if (at >= v("8.06"))
            s.Kind = 100;
        return s;
    }
    // The level is computed before the 8.01 step re-parents, so a folder moved out of 20 keeps its
    // depth. Example: 28 under 20 gets level 1, then parent 0 with recycled 1.
    if (at >= v("7.5")) {
        QSet<int> seen;
        const std::optional<int> level = depth(parents, folder.Id, seen);
        s.Level = level.value_or(0);
        if (!level)
            s.Parent = 0; // never reached: moved to the top
    }
    if (at >= v("8.01")) {
        // Only direct children of 20 are flagged. Example: 29, whose parent is 28, keeps recycled
        // 0.
        s.Recycled = s.Parent == 20 ? 1 : 0;
        if (s.Parent == 20)
            s.Parent = 0;
    }
    if (at >= v("8.06")) {
        // In the subtree of 18 when its parents lead to 18 through folders above 20.
        int id = folder.Id;
        QSet<int> seen;
        bool under18 = false;
        // The walk follows the original parents, not s.Parent, and under18 reflects only the last
        // step. Example: 27→26→25→18 stops at 18, giving 91; 24→5 gives 90, and so does the loop
        // 31→32→31.
        while (id > LastReservedId && !seen.contains(id) && parents.contains(id)) {
            seen.insert(id);
            id = parents[id];
            under18 = id == 18;
        }
        s.Kind = under18 ? 91 : 90;
    }
    return s;
}

} // namespace

// Rebuilds the parent map on every call, so it costs one pass over the folders each time.
TFolderState FolderAt(const TOldDbRows& rows, const TOldFolder& folder, const QString& version) {
    return folderAt(parentsOf(rows), folder, v(version.toLatin1()));
}

// Example: document 108 in folder 20 stays in 20 at 7.05 and is in folder 0 at 8.01 and later.
int DocumentFolderAt(const TOldDocument& document, const QString& version) {
    return document.Folder == 20 && v(version.toLatin1()) >= v("8.01") ? 0 : document.Folder;
}

// A linear scan over all attachments; in SmallOldDatabase, 101 gives 2 and 105 gives 0.
int AttachmentCount(const TOldDbRows& rows, int fileId) {
    int n = 0;
    for (const TOldAttachment& a : rows.Attachments)
        n += a.FileId == fileId ? 1 : 0;
    return n;
}

void MakeOldDatabase(TConnInfo& c, const QString& version, const TOldDbRows& rows) {
    // The writer borrows c, which stays alive for the whole call.
    TWriter w(c, v(version.toLatin1()));
    // MariaDB commits each table statement by itself: the tables first, then the rows in one transaction.
    for (const char* table : TableOrder)
        if (tableAt(w, table, rows))
            w.createTable(table);
    // These three are made from their current definitions at every version, since they are not in
    // the history.
    for (const char* table : {"qx", "czy", "dw"})
        w.createCurrentTable(table);
    if (w.at("9.2"))
        for (const char* table : CurrentTablesFrom92)
            w.createCurrentTable(table);
    if (w.at("8.2"))
        for (const char* table : CurrentTablesFrom82)
            w.createCurrentTable(table);
    // All rows go in one transaction, with the version stamp written last by UpdateDBVer, so an
    // error rolls back the rows and the stamp together.
    RunInTransaction(c, [&] {
        writeFolders(w, rows);
        writeDocuments(w, rows);
        writeAttachments(w, rows);
        writeMemos(w, rows);
        writeServerRows(w, rows);
        writeLaterTables(w, rows);
        UpdateDBVer(c, version);
    });
}

namespace {

// Builds a date-time in local time; out-of-range parts give an invalid QDateTime.
QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// Converts a UTF-16 literal to UTF-8 bytes, for text that the database stores as bytes.
QByteArray utf8(const char16_t* text) { return QString::fromUtf16(text).toUtf8(); }

// Bytes that compress poorly, so that a content spans many of zlib's blocks.
QByteArray noise(int size, quint32 seed) {
    // A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one draw.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random() & 0xff);
    return bytes;
}

// 1024 bytes: the values 0 to 255 in order, four times, so that every byte value appears in stored
// content.
QByteArray everyByte() {
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.append(char(b));
    return bytes;
}

} // namespace

TOldDbRows SmallOldDatabase() {
    TOldDbRows r;
    const QDateTime created = at(2016, 5, 31, 14, 3, 9);
    // Root and system folders 1..LastReservedId all hang from 0; system folders are visible only
    // from 18 on and take mindex n.
    r.Folders.append({0, 0, QStringLiteral("Root"), created, created, 0, true});
    for (int n = 1; n <= LastReservedId; ++n)
        r.Folders.append({n, 0, QStringLiteral("System %1").arg(n), created, at(2016, 6, 1, 0, 0, 0), n, n > 17});
    const QDateTime none;
    // User folders, each aimed at one case of folderAt: 25–27 are under 18 (kind 91), 28–30 are
    // under 20 (only 28 is recycled), 31 and 32 form a loop, 33's parent has no row, 34 hangs
    // under the loop, and 35 has invalid dates.
    r.Folders += QList<TOldFolder>{
        {21, 0, QStringLiteral("Projects"), created, at(2016, 5, 31, 23, 59, 59), 1, true},
        {22, 21, QStringLiteral("2016"), at(2016, 2, 29, 0, 0, 0), at(2016, 2, 29, 12, 0, 0), 2, true},
        {23, 22, QStringLiteral("Reports O'Brien"), at(2008, 1, 1, 9, 5, 3), at(2009, 10, 11, 10, 11, 12), 3, true},
        {24, 5, QString::fromUtf16(u"合同"), at(1999, 12, 31, 23, 59, 59), at(2000, 1, 1, 0, 0, 1), 1, true},
        {25, 18, QStringLiteral("Shared"), created, created, 1, true},
        {26, 25, QStringLiteral("Shared inside"), created, created, 1, true},
        {27, 26, QStringLiteral("Shared deepest"), created, created, 1, false},
        {28, 20, QStringLiteral("Deleted project"), created, created, 1, true},
        {29, 28, QStringLiteral("Inside the deleted project"), created, created, 1, true},
        {30, 29, QStringLiteral("Deeper in the deleted project"), created, created, 1, true},
        {31, 32, QStringLiteral("Loop A"), created, created, 1, true},
        {32, 31, QStringLiteral("Loop B"), created, created, 1, true},
        {33, 999, QStringLiteral("Parent gone"), created, created, 1, true},
        {34, 31, QStringLiteral("Under the loop"), created, created, 1, true},
        {35, 21, QStringLiteral("No dates"), none, none, 4, true},
    };
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}} Hello {\\b world}\\par second line\\par}";
    // About 4000 paragraphs, so the content is far larger than one compression block.
    QByteArray bigRtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 4000; ++i)
        bigRtf += "Paragraph " + QByteArray::number(i) + " of a long report.\\par ";
    bigRtf += "}";
    // Covers rich and other kinds, a byte dump with filesize 999, 200000 bytes of noise, empty and
    // absent content, a document in folder 20 and one in a recycled folder, a long report, and
    // invalid dates.
    r.Documents = {
        {101, 21, 0, QStringLiteral("Letter"), rtf, created, at(2016, 6, 2, 8, 0, 0), std::nullopt, 5},
        {102, 22, 0, QStringLiteral("Plain note"), utf8(u"Plain text\r\nsecond line 中文 'quoted'"),
         at(2016, 2, 29, 23, 59, 59), at(2016, 3, 1, 0, 0, 0), std::nullopt, 0},
        {103, 23, 1, QStringLiteral("Every byte"), everyByte(), at(2008, 1, 1, 9, 5, 3), created, 999, 1},
        {104, 24, 2, QString::fromUtf16(u"大文件"), noise(200000, 7), created, created, std::nullopt, 0},
        {105, 25, 3, QStringLiteral("Empty"), QByteArray(""), created, created, std::nullopt, 0},
        {106, 21, 5, QStringLiteral("Without content"), std::nullopt, created, created, std::nullopt, 0},
        {107, 21, 7, QStringLiteral("Kind seven"), QByteArray("kind seven"), created, created, 12345, 0},
        {108, 20, 0, QStringLiteral("Deleted letter"), QByteArray("{\\rtf1 deleted}"), created, created, std::nullopt,
         0},
        {109, 28, 4, QStringLiteral("In the deleted project"), QByteArray("inside"), created, created, std::nullopt, 0},
        {110, 27, 0, QStringLiteral("Long report"), bigRtf, created, created, std::nullopt, 2},
        {111, 21, 6, QStringLiteral("No dates"), QByteArray("no dates"), none, none, std::nullopt, 0},
    };
    // Two attachments on 101 give it acc 2; attachment 4 belongs to the document in folder 20.
    r.Attachments = {
        {1, 101, QStringLiteral("plan.pdf"), noise(3000, 11), QStringLiteral("C:\\Users\\ann\\plan.pdf"), created},
        {2, 101, QStringLiteral("notes.txt"), QByteArray("notes"), QStringLiteral("C:\\notes.txt"),
         at(2016, 2, 29, 0, 0, 0)},
        {3, 103, QString::fromUtf16(u"照片.jpg"), everyByte(), QStringLiteral("D:\\photos\\1.jpg"),
         at(1999, 12, 31, 23, 59, 59)},
        {4, 108, QStringLiteral("x.doc"), QByteArray("x"), QStringLiteral("C:\\x.doc"), created},
    };
    r.Memos = {
        {101, 1, 1, QByteArray("first memo"), created, at(2016, 6, 3, 10, 0, 0)},
        {101, 2, 2, utf8(u"第二个备注"), at(2016, 2, 29, 0, 0, 0), at(2016, 2, 29, 23, 59, 59)},
        {103, 1, 1, QByteArray("memo on bytes"), at(2008, 1, 1, 9, 5, 3), at(2008, 1, 1, 9, 5, 3)},
    };
    // Pairs of userid, folderid and level; the level-3 rows turn into 4 from 6.5.
    r.Permissions = {{1, 21, 3}, {1, 22, 2}, {2, 21, 9}, {2, 23, 3}, {2, 24, 1}};
    // Non-empty, so dbinfo is made and filled before 8.2 as well.
    r.Variables = {{0, 1, QStringLiteral("x")}, {5, 3, QStringLiteral("old value")}};
    return r;
}

TOldDbRows LargeOldDatabase(const TOldDbSize& size) {
    // Starts from the small set, so every edge case above is kept at any size.
    TOldDbRows r = SmallOldDatabase();
    std::mt19937 random(size.Seed);
    const auto pick = [&random](int n) { return int(random() % quint32(n)); };
    // Parents are drawn only from ids that already exist, so generated folders form no loops. Some
    // land under 18 or 20.
    QList<int> folderIds{0, 5, 18, 20, 21, 22, 25};
    for (int i = 0; i < size.Folders; ++i) {
        const int id = 1001 + i;
        const QDateTime when = at(2000 + pick(20), 1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60));
        // pick(10) > 0 makes about one folder in ten invisible.
        r.Folders.append({id, folderIds[pick(folderIds.size())], QStringLiteral("Folder %1").arg(id), when, when,
                          pick(100), pick(10) > 0});
        folderIds.append(id);
    }
    for (int i = 0; i < size.Documents; ++i) {
        const int id = 100001 + i;
        // Kind 0 of 0..7 gets an rtf header, matching the documents stored at level 6 from 5.0.
        const int kind = pick(8);
        QByteArray text = (kind == 0 ? "{\\rtf1\\ansi Document " : "Document ") + QByteArray::number(id);
        // 8 to 67 repeats of the filler phrase, so content sizes vary.
        text += QByteArray(" lorem ipsum dolor sit amet").repeated(8 + pick(60));
        // The day stays within 1..28 so that every month gives a valid date.
        const QDateTime when = at(2000 + pick(20), 1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60));
        r.Documents.append({id, folderIds[pick(folderIds.size())], kind, QStringLiteral("Document %1").arg(id), text,
                            when, when.addDays(pick(300)), std::nullopt, 0});
    }
    return r;
}

// Adds the connection and opens it without loading lookups, allowing a database that does not
// exist yet; a failure throws EDatabaseError carrying OpenDB's message.
TConnInfoPtr OpenOldDatabase(TDBInfo d) {
    TConnInfoPtr c = AddConnInfo(d, true);
    QString error;
    if (!OpenDB(c, d, {.SkipLookups = true, .MustExist = false}, error))
        throw EDatabaseError(error);
    return c;
}

// An Access-type database in the SQLite format, stored in the given file.
TDBInfo SQLiteFile(const QString& file) {
    TDBInfo d;
    d.DBType = dbtAccess;
    d.SqliteFormat = true;
    d.DBName = file;
    return d;
}
