#pragma once

// The hosts-and-keys screen's own measures in logical pixels, named once. Colours, type, control
// heights and the top bar's height come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::parc {

// The toolbar above each section's list: search field, summary or selection, actions.
inline constexpr int kToolbarSide = 12;
inline constexpr int kToolbarTop = 8;
inline constexpr int kToolbarBottom = 9;  // above its 1-pixel rule
inline constexpr int kToolbarGap = 8;
inline constexpr int kToolbarSearchGap = 12;  // between the field and what follows
inline constexpr int kToolbarSelectionGap = 4;

// The search field in it.
inline int searchFieldHeight(const Vo& vo) { return vo.space.controlSmall() + 4; }
inline constexpr int kSearchLeft = 8;
inline constexpr int kSearchRight = 4;
inline constexpr int kSearchIcon = 15;
inline constexpr int kSearchIconGap = 8;
inline constexpr int kSearchClearSide = 24;
inline constexpr int kSearchClearIcon = 13;
inline constexpr qreal kSearchRadius = 6;

// The keychain's Keys/Identities switch.
inline constexpr int kKeychainSwitchWidth = 240;
inline constexpr int kKeychainSwitchWidthNarrow = 200;

// A row of the groups manager.
inline int groupRowHeight(const Vo& vo) { return vo.touch() ? 52 : 40; }

}  // namespace quorindal::parc
