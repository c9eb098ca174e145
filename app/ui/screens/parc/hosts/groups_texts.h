/*
 * Gives the widgets shared constant texts that are defined once, in the source file. The type
 * decides the call: a Text is resolved with text(), a CountedText with count() and the number that
 * selects its form.
 */
#pragma once

// The texts of the groups manager, the group editor and the group menus.

#include "l10n/text.h"

namespace quorindal::groups_texts {

extern const Text title;
extern const CountedText groupCount;
extern const Text newGroup;
extern const Text noGroups;
extern const Text noGroupsBody;
extern const Text ungrouped;
extern const CountedText hostCount;
extern const Text reorder;
extern const Text groupOptions;
extern const CountedText rowLabel;
extern const Text rename;
extern const Text marker;
extern const Text newHostHere;
extern const Text manageGroups;
extern const Text deleteGroup;
extern const Text newGroupEllipsis;
extern const Text editGroup;
extern const Text name;
extern const Text markerLabel;
extern const Text nameRequired;
extern const Text deleteTitle;
extern const CountedText deleteBody;

}  // namespace quorindal::groups_texts
