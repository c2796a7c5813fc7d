#pragma once

#include "common/MsgRecorder.h"
#include "db/ConnInfo.h"
#include "db/DbBackend.h"
#include "support/CommandResult.h"

#include <QString>
#include <QStringList>

#include <memory>

// The texts of the security messages as markers that name their key and arguments: "<DropLogin:ann>",
// "<LoginNotOwned:ann:qpwrole_1a2b3c_docs>", "<PasswordChanged>". A box's text then shows which message it is and
// whom it names.
void LoadSecurityMarkers();
QString Marker(const QString& key, const QString& arg = QString());
QString Marker(const QString& key, const QString& first, const QString& second);
// The marker of a notice about the role: it names the connection's role ("<DropPWRole:qpwrole_1a2b3c_docs>").
QString RoleMarker(const TConnInfo& c, const QString& key);

// The texts of the boxes a recorder saw, in order.
QStringList BoxTexts(const MsgRecorder& boxes);
// The answer to a command's question, every question noted in asked where given.
TConfirm Answering(bool yes, QStringList* asked = nullptr);

// While it lives, the connections made to the real engines (MariaDB, SQLite) note every statement they run, with
// its bound values after " <- ". The engines still run everything.
class TStatementLog {
public:
    TStatementLog();
    ~TStatementLog();
    TStatementLog(const TStatementLog&) = delete;
    TStatementLog& operator=(const TStatementLog&) = delete;

    QStringList& statements() { return *FStatements; }

private:
    std::shared_ptr<QStringList> FStatements = std::make_shared<QStringList>();
    TBackendFactory FPrevious;
};
