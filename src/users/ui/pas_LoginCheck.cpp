#include "pas_LoginCheck.h"

#include "ui_pas_LoginCheck.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"
#include "users/UserFunc.h"

#include <QHash>
#include <QHeaderView>
#include <QShowEvent>

#include <algorithm>

namespace {

QString text(const char* key, const QString& english) { return GetLanStr(QLatin1String(key), english); }

// The kind as the administrator reads it; the command line prints the tokens of LoginFindingKindName.
QString kindText(TLoginFindingKind kind) {
    switch (kind) {
    case TLoginFindingKind::SharedRole:
        return text("LoginKindSharedRole", QStringLiteral("Shared role"));
    case TLoginFindingKind::MissingLogin:
        return text("LoginKindMissing", QStringLiteral("Login missing"));
    case TLoginFindingKind::ForeignLogin:
        return text("LoginKindForeign", QStringLiteral("Login not this database's"));
    case TLoginFindingKind::NoDefaultRole:
        return text("LoginKindNoDefaultRole", QStringLiteral("No default role"));
    case TLoginFindingKind::OrphanAccount:
        break;
    }
    return text("LoginKindWithoutUser", QStringLiteral("Login without user"));
}

QString actionText(TLoginAction action) {
    switch (action) {
    case TLoginAction::Found:
        return text("LoginActionFound", QStringLiteral("Found"));
    case TLoginAction::Repaired:
        return text("LoginActionRepaired", QStringLiteral("Repaired"));
    case TLoginAction::Dropped:
        return text("LoginActionDropped", QStringLiteral("Login dropped"));
    case TLoginAction::Kept:
        return text("LoginActionKept", QStringLiteral("Kept"));
    case TLoginAction::Left:
        break;
    }
    return text("LoginActionLeft", QStringLiteral("Left as it is"));
}

// The kinds that the repair mends (a missing login is made again with "Recreate Login in Database"; an account that
// is not this database's is never touched, nor a default role that the server's administrator chose), as long as it
// has not mended or left them yet. A login without a user that was kept may still be dropped by another run.
bool repairable(const TLoginFinding& f) {
    const bool mended =
        f.Action == TLoginAction::Repaired || f.Action == TLoginAction::Dropped || f.Action == TLoginAction::Left;
    return !mended && (f.Kind == TLoginFindingKind::SharedRole || f.Kind == TLoginFindingKind::NoDefaultRole ||
                       f.Kind == TLoginFindingKind::OrphanAccount);
}

// The names of the users that the findings name, by id. The names only help the reading: when they cannot be read,
// the error is shown and the ids stand alone.
QHash<qint32, QString> userNames(TConnInfo& c, const QList<TLoginFinding>& findings) {
    QHash<qint32, QString> names;
    if (std::none_of(findings.begin(), findings.end(), [](const TLoginFinding& f) { return f.UserId != 0; }))
        return names;
    try {
        for (const TUserInfo& user : ReadUsers(c, 0))
            names.insert(user.Userid, user.UserName);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
    return names;
}

QString userText(qint32 userId, const QHash<qint32, QString>& names) {
    if (userId == 0)
        return QString();
    const QString id = QString::number(userId);
    return names.contains(userId) ? QStringLiteral("%1 (%2)").arg(names.value(userId), id) : id;
}

// The line above the list: all is well, the findings of a check, or those of a repair with what it did.
QString summaryText(const QList<TLoginFinding>& findings, bool repaired) {
    if (findings.isEmpty())
        return text("LoginsInOrder", QStringLiteral("Every user has its server login and every login of the database "
                                                    "has its user: nothing is out of order."));
    if (repaired)
        return text("LoginsRepairDone",
                    QStringLiteral("The repair has run: the list shows what was done with each finding."));
    return text("LoginsOutOfOrder", QStringLiteral("Some users or logins are out of order. Select a line to read what "
                                                   "it means. Repair mends what %AppName% may mend, and asks before it "
                                                   "drops logins without a user."));
}

enum Column { ColKind, ColLogin, ColUser, ColAction, ColumnCount };

} // namespace

TFrmLoginCheck::TFrmLoginCheck(TConnInfo& c, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmLoginCheck>()), FConn(c) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    ui->tvFindings->header()->setStretchLastSection(true);
    ui->btnRepair->setEnabled(false);
    connect(ui->tvFindings, &QTreeWidget::currentItemChanged, this, &TFrmLoginCheck::showDetail);
    connect(ui->btnRepair, &QPushButton::clicked, this, &TFrmLoginCheck::btnRepairClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
}

TFrmLoginCheck::~TFrmLoginCheck() = default;

void TFrmLoginCheck::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    ApplyClientColor(ui->tvFindings, CurTheme());
    QDialog::showEvent(event);
}

bool TFrmLoginCheck::Check() {
    const TCommandResultWith<QList<TLoginFinding>> result = CheckLogins(FConn);
    if (!ShowCommandResult(result)) {
        // Nothing is known of the logins now: the list is emptied rather than left showing an earlier state.
        FFindings.clear();
        ui->tvFindings->clear();
        ui->qt_lblSummary->setText(result.Messages.isEmpty() ? QString() : result.Messages.last().Text);
        ui->btnRepair->setEnabled(false);
        return false;
    }
    showFindings(result.Value, false);
    return true;
}

void TFrmLoginCheck::showFindings(const QList<TLoginFinding>& findings, bool repaired) {
    FFindings = findings;
    const QHash<qint32, QString> names = userNames(FConn, findings);
    ui->tvFindings->clear();
    for (const TLoginFinding& f : findings) {
        auto* item = new QTreeWidgetItem(ui->tvFindings,
                                         {kindText(f.Kind), f.Login, userText(f.UserId, names), actionText(f.Action)});
        for (int column = 0; column < ColumnCount; ++column)
            item->setToolTip(column, f.Detail);
    }
    for (int column = 0; column < ColAction; ++column)
        ui->tvFindings->resizeColumnToContents(column);
    ui->qt_lblSummary->setText(summaryText(findings, repaired));
    ui->btnRepair->setEnabled(std::any_of(findings.begin(), findings.end(), repairable));
    ui->tvFindings->setCurrentItem(ui->tvFindings->topLevelItem(0));
    showDetail();
}

void TFrmLoginCheck::showDetail() {
    const int row = ui->tvFindings->indexOfTopLevelItem(ui->tvFindings->currentItem());
    ui->qt_lblDetail->setText(row >= 0 && row < FFindings.size() ? FFindings[row].Detail : QString());
}

void TFrmLoginCheck::btnRepairClick() {
    const TCommandResultWith<QList<TLoginFinding>> result =
        RepairLogins(FConn, [](const QString& question) { return ConfirmMsg(question); });
    if (ShowCommandResult(result))
        showFindings(result.Value, true);
    else
        Check(); // what the server holds after the part of the repair that was done
}
