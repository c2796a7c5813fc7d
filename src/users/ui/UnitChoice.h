#pragma once

#include "db/ConnInfo.h"

#include <QStringList>

class QComboBox;
class QWidget;

// The group list of the user dialogs: the group names in a drop-down list ("cbDW") and their ids beside them, in the
// same order ("slunitid"), read in the database's order.
class TUnitChoice {
public:
    explicit TUnitChoice(QComboBox* box) : FBox(box) {}

    // Refills the list; a failure is shown and leaves it empty.
    void Getunit(TConnInfo& c);
    // The id of the chosen group; 0 when none is chosen.
    qint32 GetCurunitid() const;
    // Chooses the group of that id; no choice when it is not in the list.
    void select(qint32 unitId);
    // As a dialog shows: with groups, the fields are enabled and a group is chosen (the first when none is); without
    // them no user can be added or edited, so the fields are disabled and "NoUnitDefined" says why. True with groups.
    bool Offer(const QList<QWidget*>& fields);

private:
    QComboBox* FBox;
    QStringList slunitid;
};

// The group selector of the user manager and the user picker: "AllUnits" (id 0) first and chosen, then every group by
// name with its id. Errors propagate; the selector then holds "AllUnits" alone.
void LoadGroupSelector(QComboBox& box, TConnInfo& c);
// The id of the chosen group of such a selector: 0 for "AllUnits" and when nothing is chosen.
qint32 GetSelectedGroupID(const QComboBox& box);
