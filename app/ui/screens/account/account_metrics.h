#pragma once

// The account section's and its dialogs' own measures in logical pixels, named once. Colours,
// type and control heights come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::account {

// The section in Settings: a column of blocks, each a column of rows.
inline constexpr int kSectionGap = 8;
inline constexpr int kBlockTop = 8;
inline constexpr int kBlockGap = 10;
inline constexpr int kRowGap = 8;
inline constexpr int kFormActionsGap = 16;
inline constexpr int kLineIcon = 16;  // beside the expired note, the sync and the second factor's states
inline constexpr int kModeWidth = 320;
inline constexpr int kTotpGap = 6;
inline constexpr int kDangerAbove = 8;
inline constexpr int kDangerGap = 8;

// A device's row.
inline constexpr int kDevicesGap = 6;
inline constexpr int kDeviceGap = 10;
inline constexpr int kDeviceIcon = 18;
inline constexpr int kDeviceLineGap = 2;
inline constexpr int kDeviceNameGap = 6;
inline constexpr int kDeviceActionWidth = 88;

// The dialogs.
inline constexpr int kDialogPadding = 24;
inline constexpr int kDialogGap = 12;
inline constexpr int kDialogButtonGap = 8;
inline constexpr int kDeleteDialogWidth = 440;
inline constexpr int kSignOutDialogWidth = 460;
inline constexpr int kTotpEnrolDialogWidth = 520;
inline constexpr int kTotpDisableDialogWidth = 420;
inline constexpr int kGooglePasswordDialogWidth = 440;

// Enrolling a second factor: the code beside its secret, then the recovery codes.
inline constexpr int kQrSide = 168;
inline constexpr int kQrFrameBorder = 1;
inline constexpr int kQrGap = 16;
inline constexpr int kSecretGap = 6;
inline constexpr int kCopyButtonGap = 6;
inline constexpr int kRecoveryCodeGap = 16;
inline constexpr int kRecoveryCodeWidth = 124;

// The two-factor banner over the workspace, and the note of the sections that need it.
inline constexpr int kBannerLeft = 16;
inline constexpr int kBannerRight = 8;
inline constexpr int kBannerVertical = 8;
inline constexpr int kBannerIconGap = 12;
inline constexpr int kBannerTextGap = 8;
inline constexpr int kBannerButtonGap = 4;
inline constexpr int kBannerRowGap = 4;
inline constexpr int kBannerOneRowWidth = 560;
inline constexpr int kNoteButtonGap = 8;

}  // namespace quorindal::account
