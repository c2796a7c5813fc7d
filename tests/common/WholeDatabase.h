#pragma once

#include "db/ConnInfo.h"

// Checks that the connection's database is a whole product database as a creation leaves it: the fourteen tables
// with every index, the reserved rows, the default group, the server mark, the current version, and on MariaDB the
// role's rights on every table. Reports what is missing as test failures.
void ExpectWholeProductDatabase(TConnInfo& c);
