#pragma once

#include "db/DBTypes.h"

#include <QString>
#include <QStringList>

// The history of opened databases in the settings: the pool's entries 1 to n (db/DBConnPoolFunc.h) saved under a
// settings key with their passwords where asked, read back at start, and seeded with the sample databases and a local
// server when it holds none.

// The name of a database's saved password in the desktop keyring, from its type, server or file, database and
// user ("mysql://pwadmin@db1/docs"; the parts percent-encoded, so that no two databases share a name), or from its
// file ("file:/data/docs.qpw").
QString KeyringKeyOf(const TDBInfo& d);
// Saves the history; savePassword: with each server database's password, in the desktop keyring when one answers
// and enciphered in the settings otherwise (there only where it reads back as it is). Returns the server databases
// ("server.database") whose password was left out because it would not.
QStringList SaveDBPool(const QString& settingsKey, bool savePassword, int max);
// Reads the history; dataDir is the folder of the sample databases, which a history without files is seeded with,
// and the base of a database file stored without its folder. With userSampleDir the history is seeded with copies of
// the samples there instead, made where missing (an earlier copy, which the user may have changed, is kept).
void LoadDBPool(const QString& settingsKey, const QString& dataDir, const QString& userSampleDir = QString());

// The loopback address of the seeded local server entry.
inline const QString LocalServerAddress = QStringLiteral("127.0.0.1");
