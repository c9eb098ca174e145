#pragma once

// A widget that changes its look in place (a text, a figure) fades from the old look to the new
// one instead of jumping.

#include <QEasingCurve>

#include <functional>

class QWidget;

namespace quorindal {

// Runs `change` on `target` and cross-fades over `ms`: the old look, as grabbed before the change,
// fades out above the new one, which fades in. At once when motion is reduced, `ms` is 0 or the
// target is not on screen. A fade still running on the target ends first.
void voCrossFade(QWidget* target, int ms, const std::function<void()>& change,
                 const QEasingCurve& curve = QEasingCurve::Linear);

// Whether a fade runs on `target` now.
bool voIsCrossFading(const QWidget* target);

}  // namespace quorindal
