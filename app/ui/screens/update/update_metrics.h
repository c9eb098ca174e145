#pragma once

// The update screens' own measures in logical pixels, named once. Colours, type and control
// heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::update {

// The banner over the workspace: icon, text, Later and Download; the bottom border takes its
// last pixel.
inline constexpr int kBannerLeft = 16;
inline constexpr int kBannerRight = 8;
inline constexpr int kBannerVertical = 8;
inline constexpr int kBannerIcon = 16;
inline constexpr int kBannerIconGap = 12;
inline constexpr int kBannerTextGap = 8;
inline constexpr int kBannerButtonGap = 4;

// The page shown when this version may no longer connect: one centred column.
inline constexpr int kRequiredColumnWidth = 460;
inline constexpr int kRequiredPadding = 24;
inline constexpr int kRequiredGap = 12;
inline constexpr int kRequiredIcon = 28;
inline constexpr int kRequiredNoteIcon = 14;
inline constexpr int kRequiredNoteGap = 6;
inline constexpr int kRequiredButtonsAbove = 4;

// The version in Settings' About section.
inline constexpr int kAboutGap = 8;

// Buttons and texts that flow onto the next line when narrow.
inline constexpr int kFlowGap = 8;

// The What's new sheet.
inline constexpr int kWhatsNewWidth = 520;
inline constexpr int kWhatsNewPadding = 16;
inline constexpr int kWhatsNewActionsAbove = 8;

}  // namespace quorindal::update
