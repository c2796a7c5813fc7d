/*
 * Maps the five permission boxes of a check group to TQXLevel values and back. BoxLevels pairs
 * each box index with a level. Reading a level takes the first checked box, and showing a level
 * checks only its box. CheckOnlyOne and EnableCheckGroup act on every box in the group.
 */
#include "QxCheckGroupFunc.h"

#include <array>

namespace {

const std::array<TQXLevel, 5> BoxLevels = {TQXLevel::QxFull, TQXLevel::QxEdit, TQXLevel::QxEditMemo, TQXLevel::QxRead,
                                           TQXLevel::QxList};

} // namespace

TQXLevel GetQxFromCheckGroup(const TMyCheckGroup& group) {
    // With boxes 1 and 3 both checked, the loop stops at 1 and returns QxEdit.
    for (size_t i = 0; i < BoxLevels.size(); ++i)
        if (group.isChecked(int(i)))
            return BoxLevels[i];
    return TQXLevel::QxNone;
}

void ShowQxInCheckGroup(TMyCheckGroup& group, QCheckBox& inheritedBox, bool inherited, TQXLevel level) {
    inheritedBox.setChecked(inherited);
    EnableCheckGroup(group, !inherited);
    // A level with no box, such as QxNone, leaves all five boxes cleared.
    for (size_t i = 0; i < BoxLevels.size(); ++i)
        group.setChecked(int(i), BoxLevels[i] == level);
}

void CheckOnlyOne(TMyCheckGroup& group, int index, bool state) {
    for (int i = 0; i < group.count(); ++i)
        group.setChecked(i, i == index && state);
}

void EnableCheckGroup(TMyCheckGroup& group, bool enabled) {
    for (int i = 0; i < group.count(); ++i)
        group.box(i)->setEnabled(enabled);
}
