#pragma once

// The session screens' own measures in logical pixels, named once. Colours, type, control
// heights and the session header's height come from the Vo tokens.

#include "ui/theme/vo.h"

namespace quorindal::session_ui {

// The session header: title, endpoint, link state and actions.
inline constexpr int kHeaderLeft = 16;
inline constexpr int kHeaderRight = 4;
inline constexpr int kHeaderGap = 12;
inline constexpr int kLinkTextWidth = 480;

// The card shown when a session failed.
inline constexpr int kFailedCardWidth = 440;
inline constexpr int kFailedCardPadding = 24;
inline constexpr int kFailedKeyGap = 12;

// The banners over the terminal; the bottom border takes their last pixel.
inline constexpr int kBannerSide = 16;
inline constexpr int kKeptBannerTop = 6;
inline constexpr int kKeptBannerBottom = 7;
inline constexpr int kReconnectBannerTop = 8;
inline constexpr int kReconnectBannerBottom = 9;

// The host-key prompt.
inline constexpr int kPromptPadding = 24;
inline constexpr int kFingerprintSide = 12;
inline constexpr int kFingerprintVertical = 8;
inline constexpr int kDangerBandHeight = 4;

// A key's row in the key bar's customisation sheet: a dense list's row.
inline int keyBarSheetRowHeight(const Vo& vo) { return vo.touch() ? 52 : 36; }
inline constexpr int kKeyBarSheetHandleWidth = 40;

}  // namespace quorindal::session_ui
