#include "QxFunc.h"

void DeleteUserQx(TConnInfo& c, qint32 userId) {
    ExecSQLText(*c.QueryA, QStringLiteral("delete  from qx where userid=?"), false, {userId});
}
