// A creation interrupted at any point, by a kill, a lost connection or a failing statement, is completed by running
// it again; what holds rows of the product's users is never dropped to make room.
#include "common/CutBackend.h"
#include "common/DbTestEnv.h"
#include "common/MsgRecorder.h"
#include "common/WholeDatabase.h"
#include "i18n/LanStr.h"
#include "schema/DBCreate.h"
#include "schema/DBSchema.h"
#include "security/LoginCommands.h"
#include "security/SecurityFunc.h"

#include <QFile>

namespace {

class DBCreateResumeTest : public DbTestEnv {
protected:
    void TearDown() override {
        SetBackendFactory({});
        DbTestEnv::TearDown();
    }

    struct CutRun {
        int calls = 0;        // how many calls the creation made
        bool ok = false;      // whether it was done
        QStringList messages; // what it said
    };
    // Runs a creation whose connection is cut after the given number of calls (below zero: never).
    CutRun createCutAfter(int calls) {
        auto cut = std::make_shared<TCut>();
        TCutScope scope(cut);
        TConnInfoPtr c = openDatabase();
        cut->callsLeft = calls;
        cut->callsMade = 0;
        const TCommandResult result = CreateProductDatabase(*c);
        c->Close();
        RemoveConnInfo(c);
        return {cut->callsMade, result.done(), result.texts()};
    }

    // The test's database empty again, and no role: as before the first creation.
    void startAfresh() {
        FreeDBPool();
        InitDBPool();
        if (isMariaDB()) {
            MariaDbAdmin({"DROP DATABASE " + dbInfo().DBName, "CREATE DATABASE " + dbInfo().DBName,
                          "DROP ROLE IF EXISTS `" + databaseRole() + "`"});
        } else {
            QFile::remove(dbInfo().DBName);
            QFile::remove(dbInfo().DBName + "-journal");
        }
    }

    int count(TConnInfo& c, const QString& sql) {
        TMyQuery q(*c.Conn);
        OpenSQLText(q, "select count(*) as n from " + sql, false);
        return q.asInteger("n");
    }
};

// Every point at which a creation can stop, on each engine; the second run finds what the first left and completes
// it. On MariaDB a stride keeps the run short: the calls fall into runs of the same kind (tables, rows, indexes,
// grants), and the stride still stops inside each of them.
TEST_P(DBCreateResumeTest, ACreationCutAtAnyPointIsCompletedByRunningItAgain) {
    const CutRun whole = createCutAfter(-1);
    ASSERT_TRUE(whole.ok);
    const int total = whole.calls;
    ASSERT_GT(total, 40);
    const int stride = isMariaDB() ? 7 : 1;
    for (int cutAt = 0; cutAt < total; cutAt += stride) {
        SCOPED_TRACE("cut after " + std::to_string(cutAt) + " of " + std::to_string(total) + " calls");
        startAfresh();
        EXPECT_FALSE(createCutAfter(cutAt).ok);
        TConnInfoPtr c = openDatabase();
        const TCommandResult again = CreateProductDatabase(*c);
        ASSERT_TRUE(again.done()) << again.texts().join(" | ").toStdString();
        ExpectWholeProductDatabase(*c);
        if (HasFatalFailure())
            return;
    }
}

// The role comes last; when it fails, the administrator learns that the tables are there and what to do.
TEST_P(DBCreateResumeTest, ARoleStepThatFailsSaysTheTablesWereMade) {
    if (!isMariaDB())
        GTEST_SKIP() << "a file has no roles";
    const int total = createCutAfter(-1).calls;
    startAfresh();
    const CutRun cut = createCutAfter(total - 1); // the role's last grant
    EXPECT_FALSE(cut.ok);
    ASSERT_FALSE(cut.messages.isEmpty());
    EXPECT_TRUE(cut.messages.last().startsWith(
        EnglishLanText("DBCreateRoleFail").replace("ROLEPAPERWELL", databaseRole()) + "\r\n"))
        << cut.messages.join(" | ").toStdString();
    EXPECT_TRUE(cut.messages.last().contains(databaseRole()));
    for (const QString& message : cut.messages)
        EXPECT_NE(message, EnglishLanText("DBCreateSuccess"));
}

// A database that is whole, role included, is refused and keeps its rows.
TEST_P(DBCreateResumeTest, AWholeDatabaseIsRefusedAndLeftAsItIs) {
    TConnInfoPtr c = openDatabase();
    MsgRecorder boxes;
    ASSERT_TRUE(CreateProductDatabase(*c).done());
    ExecSQLText(*c, "insert into dw(unitid,unit) values(2,'Accounts')", false);
    const TCommandResult again = CreateProductDatabase(*c);
    EXPECT_EQ(again.Status, TCommandResult::Refused);
    ASSERT_EQ(again.Messages.size(), 1);
    EXPECT_EQ(again.Messages[0].Kind, TMessageKind::Error);
    EXPECT_EQ(again.Messages[0].Text, EnglishLanText("DBCreateFail") + "\r\n" + EnglishLanText("DBIsComplete"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(count(*c, "dw"), 2);
    ExpectWholeProductDatabase(*c);
}

// Leftovers are dropped only when every one of them is the product's own and empty; a table of a user's, or one that
// holds rows, stops the creation on the engine's own message, and nothing is dropped, not even the empty table of an
// earlier creation beside it.
struct LeftoverCase {
    const char* label;
    const char* productTable; // made as the product makes it, then given the row; nullptr: the statement makes it
    const char* statement;
    const char* kept; // the table that must still be there, with its rows
    int rows;
};

TEST_P(DBCreateResumeTest, LeftoversThatHoldRowsOrAreNotTheProductsAreKept) {
    const LeftoverCase cases[] = {
        {"ADocument", "documents",
         "insert into documents(fileid,dguid,filename,folderid,createddate,createdtime,updateddate,updatedtime,"
         "viewcount,filetype,mindex,acc,imageid,iconid,recycled) "
         "values(21,'G12345678901234567','doc',0,0,0,0,0,0,0,0,0,0,0,0)",
         "documents", 1},
        {"AVariableOfAUsers", "dbinfo",
         "insert into dbinfo(id,vname,vtype,vvalue,vinfo,vreadonly) values(7,'Mine',0,'x','',0)", "dbinfo", 1},
        {"AnotherProgramsTable", nullptr, "create table qirimage (x int)", "qirimage", 0},
    };
    for (const LeftoverCase& leftover : cases) {
        SCOPED_TRACE(leftover.label);
        startAfresh();
        TConnInfoPtr c = openDatabase();
        ExecSQLText(*c, CreateTableStatement(*FindTable("folders"), *c), false);
        if (leftover.productTable)
            ExecSQLText(*c, CreateTableStatement(*FindTable(leftover.productTable), *c), false);
        ExecSQLText(*c, leftover.statement, false);
        EXPECT_EQ(CreateProductDatabase(*c).Status, TCommandResult::Failed);
        TConnInfoPtr check = openDatabase();
        EXPECT_EQ(check->Conn->tableNames().size(), 2);
        EXPECT_EQ(count(*check, "folders"), 0);
        EXPECT_EQ(count(*check, leftover.kept), leftover.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DBCreateResumeTest, ::testing::Values(TEngine::SQLite, TEngine::MariaDB), EngineName);

} // namespace
