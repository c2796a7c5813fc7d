#pragma once

#include "db/ConnInfo.h"
#include "db/DBSQLFunc.h"

class TProgressSink;

// Fills an empty database with the product's schema at the current version, in two halves that each either
// complete or leave nothing behind:
//  - CreateTables: the eleven tables of every product database with their indexes and fixed rows (system folders,
//    reserved content rows, variables, operation types) and the version mark;
//  - CreateTablesForNet: the users, groups and permissions tables (czy, dw, qx) with the default group, and the
//    database marked as a server database.
// Engines whose table statements commit by themselves (MariaDB) have the tables that a failed half made dropped
// again. Failures are shown with "DBCreateFail" and the database's message; progress goes to the sink, if any.

struct TCreateResult {
    bool Ok = false;
    QString Error; // the database's message when not Ok
};

// Folder 18 is hidden: every database this console creates is a server database.
TCreateResult CreateTables(TConnInfo& c, const TDBDataType& dt, qint8 dbType, TProgressSink* progress = nullptr);
// A database that has all three tables already keeps them ("DBExists"); missing ones are made.
TCreateResult CreateTablesForNet(TConnInfo& c, const TDBDataType& dt, qint8 dbType);

// A whole product database on the open connection, as the console, the command line and the sample builder make
// it: the first half, the second half, then on an engine with roles the product's role with its rights
// (CreateRoleShowingRefusal: the server's notice is shown when the role was there already). Every step shows its
// own messages; a failing grant is shown as an error with the server's message. Stops at the first step that
// fails. Progress covers all three steps.
TCreateResult CreateProductDatabase(TConnInfo& c, TProgressSink* progress = nullptr);
