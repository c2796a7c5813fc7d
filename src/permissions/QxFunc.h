#pragma once

#include "db/ConnInfo.h"

// The folder permissions of the product's users (table qx): one row per user and folder that holds an own level or
// an inheritance marker. The user manager and the folder permissions dialog read and write them here.

// Removes every permission row of the user ("delete  from qx where userid=?"). The caller runs it in its
// transaction: deleting a user takes its rows with it, revoking all of a user's rights keeps the user. Errors
// propagate.
void DeleteUserQx(TConnInfo& c, qint32 userId);
