/*
 * Describes every table of a product database as data (its columns with type and nullability, a
 * create-statement template, index statements and flags) and turns those descriptions into
 * engine-specific SQL using the connection's data types and fragments. ColumnTypeName and
 * ColumnDeclaration build each column's text, and CreateTableStatement feeds those texts into the
 * table's template. The table list is built once and shared through ProductTables and FindTable.
 * Fixed rows for operation types and dbinfo variables are returned as parameterised statements for
 * the caller to run. The version mark is stored encrypted in folderauthor of the folders row whose
 * folderid is 0: UpdateDBVer writes it and GetDBVer reads it back.
 */
#include "DBSchema.h"

#include "support/Cipher.h"
#include "support/StrFunc.h"

namespace {

using K = TColKind;
using T = TColType;

// The four date and time columns of a row's creation and last change.
QList<TColumnDef> stamps(TColKind kind) {
    // Every call passes K::NotNull. The four columns keep this order so that they line up with the
    // createddate, createdtime, updateddate and updatedtime placeholders of each template that
    // uses them.
    return {{"createddate", T::Int, 0, kind, 0},
            {"createdtime", T::Int, 0, kind, 0},
            {"updateddate", T::Int, 0, kind, 0},
            {"updatedtime", T::Int, 0, kind, 0}};
}

// Builds the fourteen table descriptions in creation order. Each entry holds, in order: the name;
// a template whose first %s takes the table type and whose later %s each take one column
// declaration in list order; the columns; whether the key is composite; index statements that run
// unchanged on every engine; and a last flag that is set only on qx, czy and dw. A template needs
// exactly one placeholder per column. Folders, for example, has 19 columns and 19 column
// placeholders.
QList<TTableDef> makeTables() {
    QList<TTableDef> t;
    // The stamps are spliced in between folderpassword and mindex because that is where the
    // template names them. The order of concatenation is what pairs each declaration with its
    // column name.
    t.append({"folders",
              "create table folders %s (folderid %s,flevel %s,foldername %s,fatherfolderid %s,folderauthor %s,"
              "keywords %s,folderpassword %s,createddate %s,createdtime %s,updateddate %s,updatedtime %s,mindex %s,"
              "foldertype %s,foldervisible %s,iconid %s,kz1 %s,kz2 %s,lqx %s, recycled %s)",
              QList<TColumnDef>{{"folderid", T::Int, 0, K::Key, 0},
                                {"flevel", T::Int, 0, K::NotNull, 0},
                                {"foldername", T::Str, 255, K::NotNull, 0},
                                {"fatherfolderid", T::Int, 0, K::NotNull, 0},
                                {"folderauthor", T::Str, 20, K::Null, 0},
                                {"keywords", T::Str, 100, K::Null, 0},
                                {"folderpassword", T::Str, 40, K::Null, 0}} +
                  stamps(K::NotNull) +
                  QList<TColumnDef>{{"mindex", T::Int, 0, K::NotNull, 0},
                                    {"foldertype", T::Int, 0, K::NotNull, 0},
                                    {"foldervisible", T::Byte, 0, K::NotNull, 0},
                                    {"iconid", T::Int, 0, K::NotNull, 0},
                                    {"kz1", T::Str, 50, K::Null, 0},
                                    {"kz2", T::Str, 50, K::Null, 0},
                                    {"lqx", T::Byte, 0, K::Null, 0},
                                    {"recycled", T::Byte, 0, K::NotNull, 0}},
              false,
              {"create index foldersfatherfoldidindex on folders(fatherfolderid)",
               "create index foldersmindex on folders(mindex)", "create index folderskeywords on folders(keywords)",
               "create index folderscreateddate on folders(createddate)",
               "create index foldersupdateddate on folders(updateddate)", "create index folderskz1 on folders(kz1)",
               "create index folderskz2 on folders(kz2)"},
              false});
    // The unique index on dguid makes a second row with the same dguid fail. The other indexes
    // only allow repeated values.
    t.append(
        {"documents",
         "create table documents %s (fileid %s,dguid %s,filename %s,sourcefilename %s,htmfilename %s,"
         "folderid %s,fileauthor %s,keywords %s,filepassword %s,createddate %s,createdtime %s,updateddate %s,"
         "updatedtime %s,viewcount %s,lastviewdate %s,lastviewtime %s, filetype %s,mindex %s,acc %s,imageid %s,"
         "iconid %s,lmfilename %s,filesize %s,kz1 %s,kz2 %s,lqx %s,syntaxid %s,recycled %s)",
         QList<TColumnDef>{{"fileid", T::Int, 0, K::Key, 0},
                           {"dguid", T::Str, 18, K::NotNull, 0},
                           {"filename", T::Str, 255, K::NotNull, 0},
                           {"sourcefilename", T::Str, 255, K::Null, 0},
                           {"htmfilename", T::Str, 255, K::Null, 0},
                           {"folderid", T::Int, 0, K::NotNull, 0},
                           {"fileauthor", T::Str, 20, K::Null, 0},
                           {"keywords", T::Str, 100, K::Null, 0},
                           {"filepassword", T::Str, 40, K::Null, 0}} +
             stamps(K::NotNull) +
             QList<TColumnDef>{{"viewcount", T::Int, 0, K::NotNull, 0},
                               {"lastviewdate", T::Int, 0, K::Null, 0},
                               {"lastviewtime", T::Int, 0, K::Null, 0},
                               {"filetype", T::Byte, 0, K::NotNull, 0},
                               {"mindex", T::Int, 0, K::NotNull, 0},
                               {"acc", T::Int, 0, K::NotNull, 0},
                               {"imageid", T::Int, 0, K::NotNull, 0},
                               {"iconid", T::Int, 0, K::NotNull, 0},
                               {"lmfilename", T::Str, 255, K::Null, 0},
                               {"filesize", T::Int, 0, K::Null, 0},
                               {"kz1", T::Str, 50, K::Null, 0},
                               {"kz2", T::Str, 50, K::Null, 0},
                               {"lqx", T::Byte, 0, K::Null, 0},
                               {"syntaxid", T::Int, 0, K::Null, 0},
                               {"recycled", T::Byte, 0, K::NotNull, 0}},
         false,
         {"create index docmindex on documents(mindex)", "create index documentsfoldidindex on documents(folderid)",
          "create index documentskeywords on documents(keywords)",
          "create index documentscreateddate on documents(createddate)",
          "create index documentsupdateddate on documents(updateddate)",
          "create index documentsviewcount on documents(viewcount)",
          "create index documentslastviewdate on documents(lastviewdate)",
          "create index documentslastviewtime on documents(lastviewtime)",
          "create index documentskz1 on documents(kz1)", "create index documentskz2 on documents(kz2)",
          "create unique index documentsdguid on documents(dguid)"},
         false});
    // Filename is the only BareStr column. When an insert leaves userid out, the database fills it
    // with -1 through its default.
    t.append(
        {"qirimage",
         "create table qirimage %s (imageid %s,filename %s,userid %s)",
         {{"imageid", T::Int, 0, K::Key, 0},
          {"filename", T::BareStr, 0, K::Null, 0},
          {"userid", T::Int, 0, K::NotNullDefault, -1}},
         false,
         {"create index qirimageuserid on qirimage(userid)", "create index qirimagefilename on qirimage(filename)"},
         false});
    // Filecontent and attachmentcontent hold only a key and a blob, and they have no secondary
    // indexes.
    t.append({"filecontent",
              "create table filecontent %s (fileid %s,filecontent %s)",
              {{"fileid", T::Int, 0, K::Key, 0}, {"filecontent", T::Blob, 0, K::Null, 0}},
              false,
              {},
              false});
    // Isfolder, folderid and shortcut default to 0, so an insert into attachment may leave them
    // out.
    t.append({"attachment",
              "create table attachment %s (attachmentid %s,isfolder %s,folderid %s,shortcut %s,fileid %s,filename %s,"
              "sourcefilename %s,keywords %s,filesize %s,createddate %s,createdtime %s,updateddate %s,updatedtime %s)",
              QList<TColumnDef>{{"attachmentid", T::Int, 0, K::Key, 0},
                                {"isfolder", T::Byte, 0, K::NotNullDefault, 0},
                                {"folderid", T::Int, 0, K::NotNullDefault, 0},
                                {"shortcut", T::Byte, 0, K::NotNullDefault, 0},
                                {"fileid", T::Int, 0, K::NotNull, 0},
                                {"filename", T::Str, 255, K::NotNull, 0},
                                {"sourcefilename", T::Str, 255, K::Null, 0},
                                {"keywords", T::Str, 100, K::Null, 0},
                                {"filesize", T::Int, 0, K::NotNull, 0}} +
                  stamps(K::NotNull),
              false,
              {"create index Attachmentfileidindex on attachment(fileid)",
               "create index Attachmentkeywords on attachment(keywords)",
               "create index attachmentcreateddate on attachment(createddate)",
               "create index attachmentupdateddate on attachment(updateddate)"},
              false});
    t.append({"attachmentcontent",
              "create table attachmentcontent %s (attachmentid %s,filecontent %s)",
              {{"attachmentid", T::Int, 0, K::Key, 0}, {"filecontent", T::Blob, 0, K::Null, 0}},
              false,
              {},
              false});
    // Vvalue is the only column besides the key that is declared not null. Its 30-character limit
    // bounds every value stored here.
    t.append({"dbinfo",
              "create table dbinfo %s (id %s,vname %s,vtype %s,vvalue %s,vinfo %s,vreadonly %s)",
              {{"id", T::Int, 0, K::Key, 0},
               {"vname", T::Str, 20, K::Null, 0},
               {"vtype", T::Int, 0, K::Null, 0},
               {"vvalue", T::Str, 30, K::NotNull, 0},
               {"vinfo", T::Str, 30, K::Null, 0},
               {"vreadonly", T::Int, 0, K::Null, 0}},
              false,
              {"create index idx_dbinfo_vname on dbinfo(vname)"},
              false});
    // The key is composite. The last %s is filled with sc.SCPrimaryKey, which gives a table-level
    // key over (fileid,memoid), so both columns are declared only as NotNull.
    t.append({"dmemo",
              "create table dmemo %s (fileid %s,memoid %s,userid %s,xmemo %s,createddate %s,createdtime %s,"
              "updateddate %s,updatedtime %s,%s(fileid,memoid))",
              QList<TColumnDef>{{"fileid", T::Int, 0, K::NotNull, 0},
                                {"memoid", T::Int, 0, K::NotNull, 0},
                                {"userid", T::Int, 0, K::NotNull, 0},
                                {"xmemo", T::Blob, 0, K::Null, 0}} +
                  stamps(K::NotNull),
              true,
              {"create index XMemoUserID on dmemo(userid)", "create index XMemocreateddate on dmemo(createddate)",
               "create index XMemoupdateddate on dmemo(updateddate)"},
              false});
    // Xh is the only Identity column. Its declaration is the whole SCPrimaryKeyIdentity fragment,
    // so its T::Int is never read.
    t.append({"wlog",
              "create table wlog %s (xh %s ,czrq %s,czsj %s,ipadd %s,macadd %s,czlxbm %s,bz %s)",
              {{"xh", T::Int, 0, K::Identity, 0},
               {"czrq", T::Int, 0, K::NotNull, 0},
               {"czsj", T::Int, 0, K::NotNull, 0},
               {"ipadd", T::Str, 50, K::Null, 0},
               {"macadd", T::Str, 30, K::Null, 0},
               {"czlxbm", T::Int, 0, K::NotNull, 0},
               {"bz", T::Str, 255, K::Null, 0}},
              false,
              {"create index idx_wlog_czrq on wlog(czrq,czsj)", "create index idx_wlog_czlxbm on wlog(czlxbm)"},
              false});
    // Czlxbm is the key, so inserting the operation types a second time would collide unless the
    // rows are first removed, as RefillOperationTypes does.
    t.append({"bm_czlx",
              "create table bm_czlx %s (czlxbm %s,czlx %s)",
              {{"czlxbm", T::Int, 0, K::Key, 0}, {"czlx", T::Str, 50, K::NotNull, 0}},
              false,
              {},
              false});
    // This uses the same composite-key form as dmemo, over (fileid,rdguid). The trailing space in
    // the template ends up before SCTableOptions.
    t.append({"rtable",
              "create table rtable %s (fileid %s,rdguid %s,%s(fileid,rdguid)) ",
              {{"fileid", T::Int, 0, K::NotNull, 0}, {"rdguid", T::Str, 18, K::NotNull, 0}},
              true,
              {"create index rtablerdguid on rtable(rdguid)"},
              false});
    // Qx has no key, so repeated (userid,folderid) pairs are not rejected by the schema.
    t.append({"qx",
              "create table qx %s (userid %s,folderid %s,qx %s)",
              {{"userid", T::Int, 0, K::NotNull, 0},
               {"folderid", T::Int, 0, K::NotNull, 0},
               {"qx", T::Byte, 0, K::NotNull, 0}},
              false,
              {"create index qxuseridindex on qx(userid)", "create index qxfolderidindex on qx(folderid)"},
              true});
    // Loginname takes SCUniqueNotNull, so two rows can't share a login name.
    t.append({"czy",
              "create table czy %s (userid %s,loginname %s,username %s,unitid %s)",
              {{"userid", T::Int, 0, K::Key, 0},
               {"loginname", T::Str, 20, K::UniqueNotNull, 0},
               {"username", T::Str, 20, K::NotNull, 0},
               {"unitid", T::Int, 0, K::NotNull, 0}},
              false,
              {"create index czyunitidindex on czy(unitid)"},
              true});
    t.append({"dw",
              "create table dw  %s (unitid %s,unit %s)",
              {{"unitid", T::Int, 0, K::Key, 0}, {"unit", T::Str, 50, K::NotNull, 0}},
              false,
              {},
              true});
    return t;
}

} // namespace

// Maps a column to the engine's type name from dt. For Str the length is appended: StrType varchar
// with Length 255 gives varchar(255).
QString ColumnTypeName(const TColumnDef& c, const TDBDataType& dt) {
    switch (c.Type) {
    case T::Str:
        return dt.StrType + QStringLiteral("(%1)").arg(c.Length);
    case T::BareStr:
        // SQL Server reads a bare nvarchar as one character; MariaDB needs the length said.
        return dt.StrType == QLatin1String("varchar") ? dt.StrType + QStringLiteral("(1)") : dt.StrType;
    case T::Int:
        return dt.IntType;
    case T::Byte:
        return dt.ByteType;
    case T::Blob:
        return dt.BlobType;
    // No table in makeTables declares a Date column.
    case T::Date:
        return dt.DateType;
    }
    // This is reached only when c.Type holds a value outside the enumerators. The declaration then
    // carries no type name.
    return QString();
}

// Builds the text for one column placeholder: the type name followed by a constraint taken from
// the engine fragments in sc. Identity is the exception, since its fragment stands alone. Key
// attaches SCPrimaryKey to the column itself, which only fits single-column keys.
QString ColumnDeclaration(const TColumnDef& c, const TDBDataType& dt, const TSQLStrConst& sc) {
    switch (c.Kind) {
    case K::Key:
        return ColumnTypeName(c, dt) + sc.SCPrimaryKey;
    case K::Identity:
        return sc.SCPrimaryKeyIdentity;
    case K::UniqueNotNull:
        return ColumnTypeName(c, dt) + sc.SCUniqueNotNull;
    case K::NotNull:
        return ColumnTypeName(c, dt) + QStringLiteral(" not null");
    case K::NotNullDefault:
        // Default is read only for this kind. It is passed to DefaultClause, for example -1 for
        // qirimage.userid and 0 for attachment.isfolder.
        return ColumnTypeName(c, dt) + QStringLiteral(" not null ") + DefaultClause(true, c.Default);
    case K::Null:
        return ColumnTypeName(c, dt) + QStringLiteral(" null");
    }
    return QString();
}

// The list is built on the first call and kept for the rest of the run. C++ initialises a
// function-local static only once, even when several threads call at the same time, so references
// and pointers into the list stay valid.
const QList<TTableDef>& ProductTables() {
    static const QList<TTableDef> tables = makeTables();
    return tables;
}

// A linear search that ignores case, so "FOLDERS" from RoleTableNames finds folders. Returns a
// pointer into the static list of ProductTables, or nullptr when the name is not a product table.
const TTableDef* FindTable(const QString& name) {
    for (const TTableDef& t : ProductTables())
        if (name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Gathers the template arguments in placeholder order: the table type first, then one declaration
// per column, then SCPrimaryKey for the trailing %s(...) group of a composite-key table. For dmemo
// that makes 1 + 8 + 1 = 10 arguments. SCTableOptions is added after the closing parenthesis,
// outside the template.
QString CreateTableStatement(const TTableDef& table, const TDBDataType& dt, const TSQLStrConst& sc) {
    QStringList args{sc.SCTableType};
    for (const TColumnDef& c : table.Columns)
        args.append(ColumnDeclaration(c, dt, sc));
    if (table.CompositeKey)
        args.append(sc.SCPrimaryKey);
    return FormatText(QLatin1String(table.Template), args) + sc.SCTableOptions;
}

// Upper-case names of the same fourteen tables that makeTables builds, in a different order. A
// comparison with TTableDef names therefore has to ignore case, as FindTable does.
const QStringList& RoleTableNames() {
    static const QStringList names = {"DOCUMENTS", "FOLDERS", "FILECONTENT", "ATTACHMENT", "ATTACHMENTCONTENT",
                                      "DBINFO",    "CZY",     "DW",          "QX",         "DMEMO",
                                      "QIRIMAGE",  "BM_CZLX", "RTABLE",      "WLOG"};
    return names;
}

// 27 fixed pairs of code and name for bm_czlx. Each code appears once, which the key on czlxbm
// requires. The list is not sorted by code.
const QList<std::pair<int, QString>>& OperationTypes() {
    static const QList<std::pair<int, QString>> rows = {
        {110, QString::fromUtf16(u"打开文档库")},   {100, QString::fromUtf16(u"关闭文档库")},
        {120, QString::fromUtf16(u"添加文件")},     {121, QString::fromUtf16(u"添加附件")},
        {122, QString::fromUtf16(u"添加备注")},     {130, QString::fromUtf16(u"添加文件夹")},
        {140, QString::fromUtf16(u"修改文件名")},   {141, QString::fromUtf16(u"修改附件名")},
        {142, QString::fromUtf16(u"修改文件夹名")}, {150, QString::fromUtf16(u"删除文件")},
        {151, QString::fromUtf16(u"删除文件夹")},   {152, QString::fromUtf16(u"删除附件")},
        {153, QString::fromUtf16(u"删除备注")},     {160, QString::fromUtf16(u"回收")},
        {161, QString::fromUtf16(u"回收文件")},     {162, QString::fromUtf16(u"回收文件夹")},
        {170, QString::fromUtf16(u"恢复")},         {171, QString::fromUtf16(u"恢复文件")},
        {172, QString::fromUtf16(u"恢复文件夹")},   {180, QString::fromUtf16(u"移动")},
        {181, QString::fromUtf16(u"移动文件")},     {182, QString::fromUtf16(u"移动文件夹")},
        {200, QString::fromUtf16(u"复制附件")},     {201, QString::fromUtf16(u"移动附件")},
        {190, QString::fromUtf16(u"更新文件")},     {191, QString::fromUtf16(u"更新附件")},
        {192, QString::fromUtf16(u"更新备注")},
    };
    return rows;
}

QList<TSqlStatement> RefillOperationTypes() {
    // Deleting everything first lets the refill run on a table that already holds these rows
    // without breaking the key. Each insert then binds its code and name as parameters, giving 28
    // statements in all.
    QList<TSqlStatement> statements{{QStringLiteral("delete from bm_czlx"), {}}};
    for (const auto& [code, text] : OperationTypes())
        statements.append({QStringLiteral("insert into bm_czlx(czlxbm,czlx) values(?,?)"), {code, text}});
    return statements;
}

// Two rows, with ids 0 and 1, whose values are bound in the order of the column list. Because id
// is dbinfo's key, running these inserts on a table that already has those ids fails.
QList<TSqlStatement> InsertReservedVariables() {
    const QString insert =
        QStringLiteral("insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(?,?,?,?,?,?)");
    return {
        {insert, {0, QStringLiteral("0"), 0, QStringLiteral("0"), QStringLiteral("System"), 1}},
        {insert, {1, QStringLiteral("MaxFileSize"), 0, QStringLiteral("0"), QStringLiteral("Max file size(M)"), 0}}};
}

// Takes the data types and fragments from the connection, so callers don't choose them per engine.
QString CreateTableStatement(const TTableDef& table, const TConnInfo& c) {
    return CreateTableStatement(table, c.dataTypes(), c.fragments());
}

// Writes the encrypted version into folderauthor of folder 0, where GetDBVer reads it. The update
// changes nothing while that row is missing, so it only takes effect after folder 0 has been
// inserted.
void UpdateDBVer(TConnInfo& c, const QString& version) {
    ExecSQLText(c,
                QStringLiteral("update folders set folderauthor='") + StrEncrypt(version) +
                    QStringLiteral("' where folderid=0"),
                false);
}

// A mark of five or more characters is treated as encrypted: it is decrypted and parsed, and the
// result is 0 when parsing fails. A shorter mark is parsed as plain text. If it does not parse,
// the result is CurrentDBVersion parsed instead. If it parses to a value above 42600, the result
// becomes 100 * VersionScale.
TDBVersion DecodeDBVersionMark(const QString& mark) {
    TDBVersion v = 0;
    if (mark.size() >= 5)
        return TextToVersion(StrDecrypt(mark), v) ? v : 0;
    if (!TextToVersion(mark, v))
        TextToVersion(CurrentDBVersion, v);
    else if (v > 42600)
        v = 100 * VersionScale;
    return v;
}

// Returns 0 when the connection is closed or when the select throws EDatabaseError. Other
// exceptions pass through to the caller. When no folder 0 row exists, the mark handed to
// DecodeDBVersionMark has size 0, so it takes the short, plain-text path.
TDBVersion GetDBVer(TConnInfo& c) {
    if (!c.Connected())
        return 0;
    try {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, QStringLiteral("select * from folders where folderid=0"), false);
        return DecodeDBVersionMark(q.eof() ? QString() : q.asString(QStringLiteral("folderauthor")));
    } catch (const EDatabaseError&) {
        return 0;
    }
}
