#pragma once

// Sizes of the GitHub connect dialog, in logical pixels.

namespace quorindal::github_metrics {

inline constexpr int kDialogWidth = 460;
inline constexpr int kDialogMark = 22;

}  // namespace quorindal::github_metrics
