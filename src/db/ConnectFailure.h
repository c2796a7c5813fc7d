#pragma once

#include "DBTypes.h"

// What a user is told when a database cannot be opened: one plain sentence in the current language that names the
// database and the likely cause, and apart from it the driver's own text for whoever needs the details.

// Why a connection attempt failed, as far as the driver's answer tells.
enum class TConnectCause {
    Other,           // nothing known: the driver's own text is all there is
    Refused,         // nothing listens at the address and port
    UnknownHost,     // the server's name does not resolve
    TimedOut,        // no answer within the time-out
    LoginRefused,    // the user name or the password is wrong
    NoAccess,        // the login may not use the database
    DatabaseMissing, // the server has no database of that name
    FileUnreadable,  // SQLite cannot open the file (a missing folder, no rights)
    NotSQLiteFile,   // the file is no SQLite database
};

// The cause that an engine's or driver's text points to; Other when it names none of the known ones.
TConnectCause ConnectCauseOf(const QString& engineText);

struct TOpenError {
    QString Text;    // the plain sentence
    QString Details; // what the engine or its driver said, once; empty when the console refused by itself

    // The sentence and, on a line of its own, the details: the command line's form.
    QString joined() const;
};

// A failed connection to the database: the sentence names the engine, server, port and database (or the file) and
// the cause; the details are the engine's text of the error.
TOpenError DescribeConnectFailure(const TDBInfo& d, const EDatabaseError& error);
// A database file that does not exist where it must ("FileNotFound").
TOpenError DescribeMissingFile(const TDBInfo& d);
