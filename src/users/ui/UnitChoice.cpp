/*
 * Binds a combo box to the groups in two ways: TUnitChoice keeps the ids as strings in slunitid
 * beside the rows, while the free functions store each id as the item's data. Getunit must run
 * before GetCurunitid, select and Offer, which read slunitid.
 */
#include "UnitChoice.h"

#include "i18n/LanStr.h"
#include "i18n/MsgBox.h"
#include "users/UnitFunc.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QWidget>

void TUnitChoice::Getunit(TConnInfo& c) {
    FBox->clear();
    slunitid.clear();
    try {
        for (const TUnit& unit : ReadUnits(c, false)) {
            FBox->addItem(unit.Unit);
            slunitid.append(QString::number(unit.UnitID));
        }
    } catch (const EDatabaseError& e) {
        ShowErrorMsg(e.message());
    }
}

qint32 TUnitChoice::GetCurunitid() const {
    const int index = FBox->currentIndex();
    // Index -1 (nothing chosen) gives 0; past the list's end value() gives an empty string, which
    // also converts to 0.
    return index < 0 ? 0 : slunitid.value(index).toInt();
}

// indexOf gives -1 for an unknown id, and index -1 leaves the box with no choice.
void TUnitChoice::select(qint32 unitId) { FBox->setCurrentIndex(int(slunitid.indexOf(QString::number(unitId)))); }

bool TUnitChoice::Offer(const QList<QWidget*>& fields) {
    const bool groups = !slunitid.isEmpty();
    for (QWidget* field : fields)
        field->setEnabled(groups);
    if (!groups) {
        ShowErrorMsg(GetLanStr(QStringLiteral("NoUnitDefined"),
                               QStringLiteral("No group has been defined yet. Create a group in the Group Manager "
                                              "first.")));
        return false;
    }
    if (FBox->currentIndex() < 0)
        FBox->setCurrentIndex(0);
    return true;
}

void LoadGroupSelector(QComboBox& box, TConnInfo& c) {
    const QSignalBlocker quiet(box);
    box.clear();
    box.addItem(GetLanStr(QStringLiteral("AllUnits"), QStringLiteral("All Groups")), 0);
    box.setCurrentIndex(0);
    for (const TUnit& unit : ReadUnits(c))
        box.addItem(unit.Unit, unit.UnitID);
}

// Gives 0 for "AllUnits", whose data is 0, and also when there is no current item and the data is
// invalid.
qint32 GetSelectedGroupID(const QComboBox& box) { return box.currentData().toInt(); }
