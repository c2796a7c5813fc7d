#pragma once

#include "db/ConnInfo.h"

#include <QDialog>

#include <memory>

namespace Ui {
class FrmUnitManager;
}
class QMenu;
class QTreeWidgetItem;

// The group manager ("Group Manager"): the groups of the connection's database, one node each, to add, rename (by
// editing a node's text) and delete. A new group goes straight into editing, so that the administrator types its
// name at once. A group that still has users is never deleted. Database failures are shown and leave the window
// open with its nodes as the database has them.
class TFrmUnitManager : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUnitManager(TConnInfo& c, QWidget* parent = nullptr);
    ~TFrmUnitManager() override;

    // The group id of a node.
    static qint32 UnitIdOf(const QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadUnits();
    QTreeWidgetItem* addNode(qint32 unitId, const QString& name);
    void BtnAddClick();
    void BtnDeleteClick();
    void nodeEdited(QTreeWidgetItem* node);
    void showPopup(const QPoint& pos);

    std::unique_ptr<Ui::FrmUnitManager> ui;
    TConnInfo& FConn;
    QMenu* pmUnit;
    bool FLoading = false;
};
