#pragma once

#include "db/ConnInfo.h"

#include <QStringList>

class QComboBox;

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
    bool isEmpty() const { return slunitid.isEmpty(); }
    // Without groups no user can be added or edited: "NoUnitDefined".
    static void SayNoUnits();

private:
    QComboBox* FBox;
    QStringList slunitid;
};
