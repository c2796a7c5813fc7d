#pragma once

#include "permissions/QxTypes.h"
#include "support/ui/MyControls.h"

// The five permission boxes of a check group, by index: 0 "Full Control", 1 "Edit", 2 "Edit(Memo)", 3 "Read",
// 4 "List". At most one is checked; none checked is the level QxNone.

// The level of the checked box with the lowest index; QxNone when none is checked.
TQXLevel GetQxFromCheckGroup(const TMyCheckGroup& group);
// Marks the inherited box with the flag, enables the five boxes only when the folder does not inherit, and checks the
// box of the level alone (no box for QxNone, QxInherited and the levels 5 to 7).
void ShowQxInCheckGroup(TMyCheckGroup& group, QCheckBox& inheritedBox, bool inherited, TQXLevel level);
// Gives the box the state and clears every other box.
void CheckOnlyOne(TMyCheckGroup& group, int index, bool state);
void EnableCheckGroup(TMyCheckGroup& group, bool enabled);
