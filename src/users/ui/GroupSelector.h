#pragma once

#include "db/ConnInfo.h"

#include <QList>

class QComboBox;

// The group filter above a list of users: "AllUnits" first (every user), then the groups by name, with their ids
// beside them in the same order ("UnitList").
class TGroupSelector {
public:
    explicit TGroupSelector(QComboBox* box) : FBox(box) {}

    // Refills the selector with "AllUnits" chosen. Refilling is not a choice of the administrator's, so the box
    // reports no change meanwhile. Errors propagate, the selector then holding "AllUnits" alone.
    void LoadGroupSelector(TConnInfo& c);
    // The id of the chosen group; 0 for "AllUnits" and when nothing is chosen, which lists every user.
    qint32 GetSelectedGroupID() const;

private:
    QComboBox* FBox;
    QList<qint32> UnitList;
};
