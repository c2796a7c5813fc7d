#pragma once

#include "db/ConnInfo.h"
#include "users/LoginCheck.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmLoginCheck;
}

// "Check Logins", the user manager's view of the check of logins (users/LoginCheck.h): one line per finding with its
// kind, the login, the user who has it and what was done, and below the list what the selected finding means. Repair
// runs the repair, asking before it drops the logins without a user, and then lists every finding with what was
// done with it; it is offered while some finding is of a kind that the repair mends and is not mended yet. A repair
// that fails part way shows its error, and the list then shows what a new check finds. The window itself writes
// nothing: the check and the repair do.
class TFrmLoginCheck : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLoginCheck(TConnInfo& c, QWidget* parent = nullptr);
    ~TFrmLoginCheck() override;

    // Runs the check and lists what it found. A refusal (a file has no logins) or the server's failure is shown, and
    // false tells the caller that there is nothing to list.
    bool Check();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFindings(const QList<TLoginFinding>& findings, bool repaired);
    void showDetail();
    void btnRepairClick();

    std::unique_ptr<Ui::FrmLoginCheck> ui;
    TConnInfo& FConn;
    QList<TLoginFinding> FFindings;
};
