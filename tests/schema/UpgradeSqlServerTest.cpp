// SQL Server receives the upgrade's statements as the step table writes them; no SQL Server runs here, so they are
// pinned through the recording stand-in.
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "i18n/LanStr.h"
#include "schema/DBSchema.h"
#include "schema/DBUpgrade.h"
#include "support/Cipher.h"

#include <QRegularExpression>

namespace {

// Each test starts from a database that answers as version 4.7, so RunUpgrade runs every step from
// 4.8 to 10.2. The tests build in expected the statements in the order they must be sent and
// compare them with what calls() recorded.
class UpgradeSqlServerTest : public SqlServerTestEnv {
protected:
    void SetUp() override {
        SqlServerTestEnv::SetUp();
        // A 4.7 database: its tables then, as the server lists them.
        scope.log->tables = {"folders",          "documents", "filecontent", "attachment", "accessory",
                             "accessorycontent", "qx",        "czy",         "dw"};
        // The upgrade reads the starting version from the folderauthor column of the root folder
        // row, where it is stored encrypted. The answer is therefore made with StrEncrypt, the
        // same way step() expects each new mark to be written.
        answer("select * from folders where folderid=0", "folderauthor", StrEncrypt("4.7"));
    }

    // The statements of one step: its transaction, its work, its version mark and its commit.
    void step(const QString& version, const QStringList& work) {
        // Each step runs in a transaction of its own, and its version mark is written inside it,
        // before the commit. A step's work and its mark are therefore committed together.
        expected += "<begin>";
        expected += work;
        expected += "update folders set folderauthor='" + StrEncrypt(version) + "' where folderid=0";
        expected += "<commit>";
    }

    // Empties the operation-type table and refills it from OperationTypes(), one bound insert per
    // entry. Bound values follow the arrow, separated by bars, in the form the recorder gives
    // them. Steps 8.21, 8.22 and 10.2 each expect this block first.
    static QStringList refill() {
        QStringList s{"delete from bm_czlx"};
        for (const auto& [code, text] : OperationTypes())
            s += QStringLiteral("insert into bm_czlx(czlxbm,czlx) values(?,?) <- %1 | %2").arg(code).arg(text);
        return s;
    }

    // The role and its rights on the tables there are by then.
    static QStringList role() {
        // Expected between steps, outside any transaction: after 6.5 and again after 9.2. The role
        // is granted on these seven tables only, so tables made by later steps, such as dmemo, get
        // no grant here.
        QStringList s{"exec sp_AddRole ROLEPAPERWELL"};
        for (const char* table : {"DOCUMENTS", "FOLDERS", "FILECONTENT", "ATTACHMENT", "CZY", "DW", "QX"})
            s += QStringLiteral("grant all on %1 to ROLEPAPERWELL").arg(QLatin1String(table));
        return s;
    }

    // The role as the run ends: its rights on every product table, those of the last steps included.
    static QStringList roleOnEveryTable() {
        // Unlike role(), this takes its tables from RoleTableNames(), so the last grant block
        // follows that list rather than a list fixed in the test.
        QStringList s{"exec sp_AddRole ROLEPAPERWELL"};
        for (const QString& table : RoleTableNames())
            s += QStringLiteral("grant all on %1 to ROLEPAPERWELL").arg(table);
        return s;
    }

    // Grows in send order; the test compares it statement by statement at the end.
    QStringList expected;
};

TEST_F(UpgradeSqlServerTest, EveryStepSendsItsStatementsAsWritten) {
    MsgRecorder boxes;
    // BackupConfirmed must be set for a server database. Without it the run stops after the
    // version probe, as WithoutAConfirmedBackupNothingRuns shows.
    const TUpgradeOutcome outcome = RunUpgrade(*c, nullptr, {.BackupConfirmed = true});
    ASSERT_EQ(outcome.Result, TUpgradeResult::Done) << outcome.Message.toStdString();
    EXPECT_EQ(outcome.Notices, QStringList());
    // MsgRecorder catches every message box; a run that ends Done must show none.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();

    // The version probe is the first statement, sent before any transaction is opened.
    expected += "select * from folders where folderid=0";
    // These steps only move the version mark: each one is a begin, the mark and a commit.
    for (const char* v : {"4.8", "4.86", "4.87"})
        step(v, {});
    // The count query gets no rows here, so no per-document update follows the group-by.
    // RowLoopsBindTheirValues feeds it rows.
    step("4.9", {"alter table documents add acc int Null", "update documents set acc=0",
                 "select fileid,count(*) as acc from Attachment group by fileid"});
    // The contents of rich-text documents (filetype 0) are counted and read. With no rows in the
    // answer, nothing is written back.
    step("5.0", {"select count(*) from filecontent where fileid in(select fileid from documents where filetype=0)",
                 "select * from filecontent where fileid in(select fileid from documents where filetype=0)"});
    // The new attachment tables are made first and filled from the accessory tables. The accessory
    // tables are dropped only at the end, after their rows were read.
    step("5.2", {"drop table attachment", "drop table attachmentcontent",
                 "create table attachment  (attachmentid int PRIMARY KEY ,fileid int not null,filename nvarchar(100) "
                 "not null,filesize int not null,sourcepath nvarchar(255) not null,lastmodifydate datetime not null)",
                 "create table attachmentcontent  (attachmentid int PRIMARY KEY ,filecontent image null)",
                 "select * from attachment", "select count(*) from accessory", "select * from accessory",
                 "select * from attachmentcontent", "select count(*) from accessorycontent",
                 "select * from accessorycontent", "drop table accessory", "drop table accessorycontent"});
    step("5.3", {"alter table documents add sourcefilename nvarchar(255)  Null",
                 "alter table attachment add sourcefilename nvarchar(255)  Null"});
    step("6.1", {"alter table attachment drop column sourcepath"});
    // The last statement turns permission level 3 into level 4, the change the fixtures'
    // permission rows describe.
    step("6.5", {"create table dmemo  (fileid int,memoid int not Null,userid int not Null,xmemo image Null,cdate "
                 "datetime not Null,modified datetime not Null)",
                 "create index pk_dmemo on dmemo(fileid,memoid)", "create index XMemoUserID on dmemo(userid)",
                 "create index XMemoCDate on dmemo(cdate)", "create index XMemoModified on dmemo(modified)",
                 "update qx set qx=4 where qx=3"});
    // The role block comes after the 6.5 commit and before the 6.6 begin, so it is in no step's
    // transaction.
    expected += role();
    step("6.6",
         {"alter table folders add keywords nvarchar(40) Null", "alter table documents add keywords nvarchar(40) Null",
          "alter table attachment add keywords nvarchar(40) Null", "create index folderskeywords on folders(keywords)",
          "create index documentskeywords on documents(keywords)",
          "create index attachmentkeywords on attachment(keywords)"});
    step("7.01", {});
    step("7.03",
         {"alter table attachment add shortcut smallint not Null default 0 ", "update attachment set shortcut=0"});
    step("7.05", {});
    // Step 7.1 moves every date-time to integer date and time columns. The new columns are added
    // first, then each table is counted and read to copy its values, then the old columns go and
    // the new indexes are made. The dmemo indexes on cdate and modified are dropped before those
    // columns, because SQL Server will not drop a column that an index still uses.
    QStringList dates;
    for (const char* column :
         {"documents add createddate", "documents add createdtime", "documents add updateddate",
          "documents add updatedtime", "attachment add updateddate", "attachment add updatedtime",
          "attachment add createddate", "attachment add createdtime", "folders add updateddate",
          "folders add updatedtime", "folders add createddate", "folders add createdtime", "dmemo add createddate",
          "dmemo add createdtime", "dmemo add updateddate", "dmemo add updatedtime"})
        dates += QStringLiteral("alter table %1 int Null").arg(QLatin1String(column));
    for (const char* table : {"documents", "folders", "attachment", "dmemo"})
        dates += QStringList{QStringLiteral("select count(*) from %1").arg(QLatin1String(table)),
                             QStringLiteral("select * from %1").arg(QLatin1String(table))};
    dates += QStringList{"alter table documents drop column createdate",
                         "alter table documents drop column lastmodifydate",
                         "alter table folders drop column createdate",
                         "alter table folders drop column lastmodifydate",
                         "alter table attachment drop column lastmodifydate",
                         "drop index dmemo.XMemoModified",
                         "drop index dmemo.XMemoCDate",
                         "alter table dmemo drop column cdate",
                         "alter table dmemo drop column modified",
                         "create index folderscreateddate on folders(createddate)",
                         "create index foldersupdateddate on folders(updateddate)",
                         "create index documentscreateddate on documents(createddate)",
                         "create index documentsupdateddate on documents(updateddate)",
                         "create index attachmentcreateddate on attachment(createddate)",
                         "create index attachmentupdateddate on attachment(updateddate)",
                         "create index dmemocreateddate on dmemo(createddate)",
                         "create index dmemoupdateddate on dmemo(updateddate)"};
    step("7.1", dates);
    step("7.11",
         {"alter table documents add viewcount int Null", "update documents set viewcount=0",
          "alter table documents add lastviewdate int Null", "alter table documents add lastviewtime int Null"});
    step("7.12", {"create index documentsviewcount on documents(viewcount)",
                  "create index documentslastviewdate on documents(lastviewdate)",
                  "create index documentslastviewtime on documents(lastviewtime)"});
    step("7.21", {});
    step("7.3",
         {"create table qirimage  (imageid int PRIMARY KEY ,filename nvarchar null,userid int not null default "
          "-1)",
          "create index qirimageuserid on qirimage(userid)", "create index qirimagefilename on qirimage(filename)",
          "alter table documents add imageid int Null", "update documents set imageid=0"});
    step("7.33", {});
    step("7.36", {});
    // Folders up to 20 get depth 0, and the select reads the children of depth-0 folders above 20.
    // Any folder still without a depth is then moved to the root at depth 0. Only after that can
    // the column be made not null.
    step("7.5", {"alter table folders add flevel int  null", "update folders set flevel=0 where folderid<=20",
                 "select * from folders where  fatherfolderid in (select folderid from folders where flevel=0) and "
                 "folderid>20",
                 "update folders set flevel=0,fatherfolderid=0 where  isnull(flevel,-1)=-1 ",
                 "alter table folders alter column flevel int not null"});
    step("8.0", {"create index foldersflevel on folders(flevel)"});
    // Children and documents of the recycle folder 20 move to the root with recycled=1. This
    // happens before the recycled columns become not null.
    step("8.01", {"alter table folders add recycled smallint null", "alter table documents add recycled smallint null",
                  "update folders set recycled=0", "update documents set recycled=0",
                  "update folders set fatherfolderid=0,recycled=1 where fatherfolderid=20",
                  "update documents set folderid=0,recycled=1 where folderid=20",
                  "alter table folders alter column recycled int not null",
                  "alter table documents alter column recycled int not null"});
    // Folder 18's name is bound from SysFolderName(18), so the expected text follows the loaded
    // language rather than a fixed name.
    step("8.02", {"update folders set foldername=?,mindex=18,foldervisible=1 where folderid=18 <- " + SysFolderName(18),
                  "update folders set foldervisible=0 where folderid =18 ",
                  "alter table documents add lmfilename nvarchar(255) null"});
    step("8.03", {"alter table documents add filesize int null"});
    // Every folder gets foldertype 90, and folders up to 20 get 100. The select then reads folders
    // in folder 18's subtree above 20 that are not yet type 91, before the column becomes not
    // null.
    step("8.06",
         {"alter table folders add kz1 nvarchar(50) null", "alter table folders add kz2 nvarchar(50) null",
          "alter table documents add kz1 nvarchar(50) null", "alter table documents add kz2 nvarchar(50) null",
          "alter table folders add foldertype int null", "update folders set foldertype=90",
          "update folders set foldertype=100 where folderid <=20",
          "select * from folders where (fatherfolderid=18 or fatherfolderid in (select folderid from folders where "
          "foldertype=91 or fatherfolderid=18)) and folderid>20 and foldertype<>91",
          "alter table folders alter column foldertype int not null", "create index folderskz1 on folders(kz1)",
          "create index folderskz2 on folders(kz2)", "create index documentskz1 on documents(kz1)",
          "create index documentskz2 on documents(kz2)"});
    // The first dbinfo is made with its single row 0. The log tables come with it, and bm_czlx is
    // made empty, to be filled from 8.21 on.
    step("8.2",
         {"alter table folders add lqx smallint null", "alter table documents add lqx smallint null",
          "create table dbinfo  (id int PRIMARY KEY ,vname nvarchar(20) null,vint int Null,vstr nvarchar(30) not Null)",
          "insert into dbinfo(id,vint,vstr) values(0,0,' ')", "create index idx_dbinfo_vname on dbinfo(vname)",
          "create table wlog  (xh  int PRIMARY KEY Identity  ,czrq int not null,czsj int not null,ipadd "
          "nvarchar(30) null,macadd nvarchar(30) null,czlxbm int not null,bz nvarchar(50) null)",
          "create index idx_wlog_czrq on wlog(czrq,czsj)",
          "create table bm_czlx  (czlxbm int PRIMARY KEY ,czlx nvarchar(50) not null)"});
    step("8.21", refill() + QStringList{"alter table wlog alter column ipadd nvarchar(50) null",
                                        "create index idx_wlog_czlxbm on wlog(czlxbm)"});
    step("8.22", refill() + QStringList{"alter table wlog alter column bz nvarchar(255) null"});
    step("8.3", {"alter table folders add iconid int null", "update folders set iconid=0",
                 "alter table folders alter column iconid int not null", "alter table documents add iconid int null",
                 "update documents set iconid=0", "alter table documents alter column iconid int not null",
                 "alter table documents add syntaxid int null"});
    step("8.35", {"alter table attachment add isfolder smallint null", "alter table attachment add folderid int null",
                  "update attachment set isfolder=0,folderid=0 "});
    // This step has two transactions: the old dbinfo is dropped and committed before the new
    // layout is made. The two bound inserts give row 0 (System, read-only) and row 1
    // (MaxFileSize), and row 0 is then set to '1'.
    step("9.2", {"drop table dbinfo", "<commit>", "<begin>",
                 "create table dbinfo  (id int PRIMARY KEY ,vname nvarchar(20) null,vtype int null,vvalue nvarchar(30) "
                 "not null,vinfo nvarchar(30) null,vreadonly int null)",
                 "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(?,?,?,?,?,?) <- 0 | 0 | 0 | 0 | "
                 "System | 1",
                 "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(?,?,?,?,?,?) <- 1 | MaxFileSize | "
                 "0 | 0 | Max file size(M) | 0",
                 "create index idx_dbinfo_vname on dbinfo(vname)", "update dbinfo set vvalue='1' where id=0 "});
    // The same seven-table role block again, after the 9.2 commit.
    expected += role();
    // Contents are read through the join, then documents still without a dguid are selected to get
    // one. The unique index comes last, once every document has its key.
    step("10.0", {"create table rtable  (fileid int not null,rdguid nvarchar(18) not null, PRIMARY KEY "
                  "(fileid,rdguid)) ",
                  "create index rtablerdguid on rtable(rdguid)", "alter table documents add dguid nvarchar(18) null",
                  "select count(*) from documents a,filecontent b where a.fileid=b.fileid",
                  "select a.fileid ,filetype ,filecontent  from documents a,filecontent b where a.fileid=b.fileid ",
                  "select fileid from documents  where  isnull(dguid,'')='' ",
                  "create unique index documentsdguid on documents(dguid)"});
    step("10.2", refill() + QStringList{"alter table folders alter column keywords nvarchar(100) null",
                                        "alter table documents alter column keywords nvarchar(100) null",
                                        "alter table attachment alter column keywords nvarchar(100) null"});
    // The last block covers every table in RoleTableNames(), those of the last steps included.
    expected += roleOnEveryTable();
    const QStringList sent = calls();
    // Runs to the longer of the two lists, so a missing or extra statement fails too;
    // QStringList::value gives an empty string past the end. ASSERT stops at the first difference,
    // so the index reported is the first statement that diverges.
    for (qsizetype i = 0; i < qMax(sent.size(), expected.size()); ++i)
        ASSERT_EQ(sent.value(i), expected.value(i)) << "statement " << i;
}

// The rows of a loop go through one statement each, their values bound.
TEST_F(UpgradeSqlServerTest, RowLoopsBindTheirValues) {
    // The group-by answers two rows: document 101 with 2 attachments and 103 with 1. Each row must
    // become its own update with both values bound.
    TDbResult counts;
    counts.Columns = QStringList{"fileid", "acc"};
    counts.Rows = {{101, 2}, {103, 1}};
    // The rule's text is part of the statement it answers, not the whole statement.
    scope.log->rules.append({"from Attachment group by fileid", counts});
    // One document, 106, comes back without a key. Its update binds a generated key of a capital
    // letter and 17 hex digits, 18 characters as the dguid column holds.
    TDbResult keyless;
    keyless.Columns = QStringList{"fileid"};
    keyless.Rows = {{106}};
    scope.log->rules.append({"select fileid from documents  where", keyless});
    MsgRecorder boxes;
    ASSERT_EQ(RunUpgrade(*c, nullptr, {.BackupConfirmed = true}).Result, TUpgradeResult::Done);
    const QStringList sent = calls();
    EXPECT_TRUE(sent.contains("update documents set acc=? where fileid=? <- 2 | 101"));
    EXPECT_TRUE(sent.contains("update documents set acc=? where fileid=? <- 1 | 103"));
    const QStringList keys = sent.filter("update documents set dguid=? where fileid=?");
    // Exactly one key update, because only document 106 was listed.
    ASSERT_EQ(keys.size(), 1);
    EXPECT_TRUE(QRegularExpression("<- [A-Z][0-9A-F]{17} \\| 106$").match(keys.first()).hasMatch())
        << keys.first().toStdString();
}

// A server database is upgraded only once the administrator confirmed its backup; nothing is sent before.
TEST_F(UpgradeSqlServerTest, WithoutAConfirmedBackupNothingRuns) {
    // Empty options leave BackupConfirmed false.
    const TUpgradeOutcome outcome = RunUpgrade(*c, nullptr, {});
    EXPECT_EQ(outcome.Result, TUpgradeResult::BackupNotConfirmed);
    // Only the version probe went out: the backup check comes once the version is known, before
    // the first step opens a transaction.
    EXPECT_EQ(calls(), QStringList{"select * from folders where folderid=0"});
    EXPECT_EQ(UpgradeOutcomeText(outcome), EnglishLanText("DBUpdateBackupFirst"));
}

} // namespace
