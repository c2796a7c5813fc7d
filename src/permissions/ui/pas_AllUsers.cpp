#include "pas_AllUsers.h"

#include "ui_pas_AllUsers.h"

#include "QxListFunc.h"
#include "i18n/MsgBox.h"
#include "i18n/ui/ApplyLanguage.h"
#include "support/Theme.h"
#include "support/ui/QtTheme.h"
#include "users/ui/UnitChoice.h"

#include <QCollator>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// An entry of the picker: the user's name with a box to mark it, and the user it stands for.
class TUserItem : public QListWidgetItem {
public:
    TUserItem(const TUserInfo& user, QListWidget* list) : QListWidgetItem(user.UserName, list), FUser(user) {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        setCheckState(Qt::Unchecked);
    }
    const TUserInfo& user() const { return FUser; }

private:
    TUserInfo FUser;
};

void setMarked(QListWidgetItem* item, bool marked) { item->setCheckState(marked ? Qt::Checked : Qt::Unchecked); }

} // namespace

TfrmAllUsers::TfrmAllUsers(TConnInfo& c, const QListWidget& listed, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmAllUsers>()), FConn(c), FListed(listed) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PlaceDialog(this);
    ui->lvUsers->addActions({ui->pmSelectAll, ui->pmReverseSelections});

    connect(ui->cbDW, &QComboBox::currentIndexChanged, this, &TfrmAllUsers::LoadUsers);
    connect(ui->lvUsers, &QListWidget::currentItemChanged, this,
            [this](const QListWidgetItem* current) { lvUsersChange(current); });
    connect(ui->lvUsers, &QListWidget::itemChanged, this, &TfrmAllUsers::lvUsersChange);
    connect(ui->pmSelectAll, &QAction::triggered, this, &TfrmAllUsers::SelectAllClick);
    connect(ui->pmReverseSelections, &QAction::triggered, this, &TfrmAllUsers::ReverseSelectionsClick);
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormsLanguage(this);
}

TfrmAllUsers::~TfrmAllUsers() = default;

void TfrmAllUsers::showEvent(QShowEvent* event) {
    ApplyThemeColor(this, CurTheme());
    ApplyClientColor(ui->lvUsers, CurTheme());
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    try {
        LoadGroupSelector(*ui->cbDW, FConn);
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
    LoadUsers();
}

// The users of the chosen group, or all of them, without those the folder's list holds at this moment. Filling the
// list is not the administrator's change of an entry: OK waits for one.
void TfrmAllUsers::LoadUsers() {
    QList<TUserInfo> users;
    try {
        users = ReadUsers(FConn, GetSelectedGroupID(*ui->cbDW), BuildExceptIDList(FListed));
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
    // By name as a reader sorts, letter case aside, whatever order the group's rows came in.
    QCollator byName;
    byName.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(users.begin(), users.end(), [&byName](const TUserInfo& a, const TUserInfo& b) {
        return byName.compare(a.UserName, b.UserName) < 0;
    });
    {
        const QSignalBlocker quiet(ui->lvUsers);
        ui->lvUsers->clear();
        for (const TUserInfo& user : users)
            new TUserItem(user, ui->lvUsers);
        if (ui->lvUsers->count() > 0)
            ui->lvUsers->setCurrentRow(0);
    }
    ui->btnOk->setEnabled(false);
}

// A change of an entry (its mark, or the entry chosen) makes OK available; a change that leaves no entry chosen
// takes it away.
void TfrmAllUsers::lvUsersChange(const QListWidgetItem* item) { ui->btnOk->setEnabled(item != nullptr); }

void TfrmAllUsers::SelectAllClick() {
    for (int row = 0; row < ui->lvUsers->count(); ++row)
        setMarked(ui->lvUsers->item(row), true);
}

void TfrmAllUsers::ReverseSelectionsClick() {
    for (int row = 0; row < ui->lvUsers->count(); ++row) {
        QListWidgetItem* item = ui->lvUsers->item(row);
        setMarked(item, item->checkState() != Qt::Checked);
    }
}

QList<TUserInfo> TfrmAllUsers::CheckedUsers() const {
    QList<TUserInfo> users;
    for (int row = 0; row < ui->lvUsers->count(); ++row)
        if (const auto* item = static_cast<const TUserItem*>(ui->lvUsers->item(row)); item->checkState() == Qt::Checked)
            users.append(item->user());
    return users;
}
