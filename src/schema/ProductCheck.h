#pragma once

#include "db/ConnInfo.h"

// What an opened database is to this console: the check that the connection dialog and the command line make
// before they work on a database.
enum class TProductState {
    NotProduct, // no folders table: not a product database at all
    TooOld,     // older than CurrentDBVersion (or without a readable mark): it must be upgraded first
    Usable,     // CurrentDBVersion up to NewestAcceptedDBVersion
    TooNew,     // newer than this console knows
};

struct TProductCheck {
    TProductState State = TProductState::NotProduct;
    TDBVersion Version = 0; // the version mark; 0 when there is none
};

TProductCheck CheckProductDatabase(TConnInfo& c);

// The message for a database that is not usable, in the current language: "NotaValidDatabase", "DBOldVersion" or
// "DBNewVersion". Empty for a usable one.
QString ProductStateMessage(TProductState state);
