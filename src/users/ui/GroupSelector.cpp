/*
 * Fills the box with "AllUnits" and then the groups from ReadUnits, keeping UnitList aligned row
 * for row, so that GetSelectedGroupID maps the current row back to a group id.
 */
#include "GroupSelector.h"

#include "i18n/LanStr.h"
#include "users/UnitFunc.h"

#include <QComboBox>
#include <QSignalBlocker>

void TGroupSelector::LoadGroupSelector(TConnInfo& c) {
    const QSignalBlocker quiet(FBox);
    FBox->clear();
    UnitList.clear();
    FBox->addItem(GetLanStr(QStringLiteral("AllUnits"), QStringLiteral("All Groups")));
    UnitList.append(0);
    FBox->setCurrentIndex(0);
    for (const TUnit& unit : ReadUnits(c)) {
        FBox->addItem(unit.Unit);
        UnitList.append(unit.UnitID);
    }
}

qint32 TGroupSelector::GetSelectedGroupID() const {
    const int index = FBox->currentIndex();
    return index <= 0 ? 0 : UnitList.value(index);
}
