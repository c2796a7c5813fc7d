#pragma once

#include "db/ConnInfo.h"
#include "permissions/QxTypes.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmFolderQx;
}
class TQxFolderItem;

// "Folder Permissions": one folder's levels for all its users. The list holds every user with a right on the folder
// (for an inheriting folder, the rights it inherits); users are added from the "All Users" picker, removed, and the
// selected ones given a level together. OK writes the folder's whole list at once; until then nothing is written.
//
// The caller sets the folder, the user it is working on and how the folder stands before showing it, and after OK
// (DialogCancelled false) reads what was saved: FolderProperty and the level of CurUserID.
class TfrmFolderQx : public QDialog {
    Q_OBJECT
public:
    TfrmFolderQx(TConnInfo& c, QWidget* parent = nullptr);
    ~TfrmFolderQx() override;

    qint32 CurFolderID = 0;
    qint32 CurUserID = 0;
    // In: whether the folder inherits; out: what was saved.
    TFolderProperty FolderProperty = TFolderProperty::FPNone;
    // The folder whose rights an inheriting folder shows (the nearest one above it that does not inherit), or -1.
    qint32 InheritedFolderID = -1;
    // Out: the level saved for CurUserID; QxNone when that user is not in the list.
    TQXLevel CurUserQx = TQXLevel::QxNone;
    // False once OK has saved.
    bool DialogCancelled = true;
    // False for the top-level folders: they have no parent to inherit from, and the inherited box stays off.
    bool CanInherit = true;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The first selected entry in the list's order; nullptr when none is selected.
    TQxFolderItem* selectedEntry() const;
    void SetInheritedState();
    void lvUsersChange();
    void cgQxChange(int index, bool checked);
    void cbInheritedClick();
    void SelectAllClick();
    void ReverseSelectionsClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnOkClick();

    std::unique_ptr<Ui::frmFolderQx> ui;
    TConnInfo& FConn;
};
