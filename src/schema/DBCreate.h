#pragma once

#include "db/ConnInfo.h"
#include "support/CommandResult.h"

class TProgressSink;

// Fills an empty database with the product's schema at the current version, in two halves that each either
// complete or leave nothing behind:
//  - CreateTables: the eleven tables of every product database with their indexes and fixed rows (system folders,
//    reserved content rows, variables, operation types) and the version mark;
//  - CreateTablesForNet: the users, groups and permissions tables (czy, dw, qx) with the default group, and the
//    database marked as a server database.
// Engines whose table statements commit by themselves (MariaDB) have the tables that a failed half made dropped
// again. A failure fails the result with "DBCreateFail" and the database's message (support/CommandResult.h, whose
// messages the caller shows or prints: nothing here shows anything); progress goes to the sink, if any.

// Folder 18 is hidden: every database this console creates is a server database.
// Tables in the types and fragments of the connection's engine.
TCommandResult CreateTables(TConnInfo& c, TProgressSink* progress = nullptr);
// Done with the notice "DBCreateSuccess". A database that has all three tables already keeps them (done with the
// notice "DBExists" alone); missing ones are made beside tables that hold rows. Empty tables of the half that an
// interrupted creation left (the database not yet marked as a server database) are dropped and made again whole.
TCommandResult CreateTablesForNet(TConnInfo& c);

// A whole product database on the open connection, as the console, the command line and the sample builder make
// it: the first half, the second half, then on an engine with roles the product's role with its rights
// (CreateRoleShowingRefusal: the server's notice when the role was there already), and the notice "DBCreateSuccess"
// once all of it is done. Stops at the first step that fails; a failing role step says that the tables were made
// ("DBCreateRoleFail" with the server's message). Progress covers all three steps.
//
// Running it again completes a creation that was interrupted at any point (killed, or a statement failed): a half
// that is there whole is kept, and an unfinished half (the half's own tables, empty but for the product's fixed
// rows, without the mark that ends the half) is dropped and made again. Tables that hold rows of the product's users,
// or that are not the product's, are never dropped: the creation then fails on them with the database's message.
// A database that is whole already, role included, is refused with "DBCreateFail" and "DBIsComplete" (an error) and
// left as it is.
TCommandResult CreateProductDatabase(TConnInfo& c, TProgressSink* progress = nullptr);
