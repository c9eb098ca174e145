#pragma once

#include "core/clock.h"

#include <QString>

namespace quorindal {

inline constexpr std::chrono::milliseconds kSecretClipboardLifetime{30000};

// Puts `text` on the clipboard.
void voCopyText(const QString& text);
// The primary selection (X11 and Wayland): what was last selected, pasted with the middle
// button. Where the platform has none, the application keeps its own, so the middle button
// still pastes within it.
void voSetPrimarySelection(const QString& text);
QString voPrimarySelection();
// 30 s later, empties the clipboard if it still holds exactly `text`. Runs even when the
// control that copied is gone; cancel the handle to drop it.
ScheduledCallHandle voClearClipboardLater(Clock& clock, const QString& text);

}  // namespace quorindal
