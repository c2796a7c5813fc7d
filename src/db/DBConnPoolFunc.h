#pragma once

#include "ConnInfo.h"
#include "ConnectFailure.h"

// The pool of connection objects and the history of opened databases (saved and read by runtime/ConnHistory.h).
// Entry 0 is WorkConnInfo (tests and the upgrade point it where they need; never remembered); entries 1 to n are the
// history, most recently used first.
// A connection object marks its time of use when it connects or closes; the pool puts itself in that order in its
// own operations (OpenDB, saving; SortDBPool for the lists of the windows), never while somebody
// walks it. A server database is remembered by its type and server, a file by its path.

using TConnInfoArr = QList<TConnInfoPtr>;

TConnInfoArr& DBPool();
// Pool entry 0; made by InitDBPool.
TConnInfoPtr WorkConnInfo();
// The console's current database; empty until the connection dialog accepts one.
TConnInfoPtr& CurConnInfo();

// Load time: the pool with its entry 0 (an empty file description, not remembered).
void InitDBPool();
// Shut-down: every entry closes its connection and the pool empties.
void FreeDBPool();

// How OpenDB opens a database.
struct TOpenOptions {
    // The object is remembered in the history; unless SkipLookups, the login's user id and the variables are read.
    bool RecordHistory = false;
    bool SkipLookups = false;
    // A missing SQLite file is an error ("FileNotFound"), not a new file.
    bool MustExist = true;
};

// Points the object at the database and connects. Afterwards: true and the object connected; or false with the
// reason in error (a sentence about the database and the likely cause, with the engine's text as the details, or
// "FileNotFound"). A failed object that is neither WorkConnInfo nor recorded for history leaves the pool (the
// caller's reference keeps it alive).
bool OpenDB(const TConnInfoPtr& c, TDBInfo& d, const TOpenOptions& options, TOpenError& error);
// The same with the reason as one text: the sentence, then the engine's text on a line of its own.
bool OpenDB(const TConnInfoPtr& c, TDBInfo& d, const TOpenOptions& options, QString& errorMsg);
// Reads the database's variables into the object's VarList again, changed marks off (an empty list without a
// dbinfo table); errors propagate.
void ReloadVarList(TConnInfo& c);

// A new object for the database, or with alwaysNew false the history's entry for it, pointed at d.
TConnInfoPtr AddConnInfo(const TDBInfo& d, bool alwaysNew);
TConnInfoPtr FindConnInfo(const TDBInfo& d);
TConnInfoPtr FindFileConnInfo(const QString& path);
TConnInfoPtr AddFileHistory(const QString& path, bool activeWhenExit);
TConnInfoPtr AddServerHistory(const TDBInfo& d, bool activeWhenExit);
void RemoveConnInfo(const TConnInfoPtr& c);
bool IsInDBPool(const TConnInfo* c);
void SortDBPool();
int CountConnInfo(bool onlyConnected);
int CountFileConnInfo(bool onlyConnected);
// Marks all but the max most recent file entries and the max most recent server entries as not to be saved.
void LimitDBHistory(int max);
// At least one history entry is connected, and the object is a server database.
bool ServerDBActive(const TConnInfo* c, bool flag);
