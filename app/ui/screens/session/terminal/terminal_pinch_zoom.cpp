/*
 * Turns touch pointer events into font size requests. A set startDistance_ means a pinch is
 * running: the second finger sets it, and endPinch clears it when a third finger lands or too few
 * remain. Moves in between send asynchronous requests, each scaled from the size at the start, and
 * their answers drive the haptic.
 */
#include "ui/screens/session/terminal/terminal_pinch_zoom.h"

#include <QLineF>

namespace quorindal {

void TerminalPinchZoom::pointerDown(int id, QPointF position, bool touch) {
  if (!touch) return;
  pointers_.append({id, position});
  if (pointers_.size() == 2) {
    startDistance_ = QLineF(pointers_[0].second, pointers_[1].second).length();
    startSize_ = actions_.currentSize ? actions_.currentSize() : 0;
    atBound_ = false;
    if (actions_.pinchStarted) actions_.pinchStarted();
  } else if (pointers_.size() > 2) {
    endPinch();
  }
}

void TerminalPinchZoom::pointerMove(int id, QPointF position) {
  bool known = false;
  for (auto& [pointer, where] : pointers_) {
    if (pointer == id) {
      where = position;
      known = true;
    }
  }
  // A start distance under 1 would make the division below blow up, so such a pinch changes
  // nothing.
  if (!known || !startDistance_ || pointers_.size() != 2 || *startDistance_ < 1) return;
  const double distance = QLineF(pointers_[0].second, pointers_[1].second).length();
  // With size 12 and fingers going from 100 to 150 apart, this asks for 18.
  request(startSize_ * distance / *startDistance_);
}

void TerminalPinchZoom::pointerUp(int id) {
  const qsizetype before = pointers_.size();
  pointers_.removeIf([id](const std::pair<int, QPointF>& pointer) { return pointer.first == id; });
  if (pointers_.size() < before && pointers_.size() < 2) endPinch();
}

void TerminalPinchZoom::endPinch() {
  if (!startDistance_) return;
  startDistance_.reset();
  startSize_ = 0;
  if (actions_.pinchEnded) actions_.pinchEnded();
}

QCoro::Task<void> TerminalPinchZoom::request(double size) {
  if (!actions_.setSize) co_return;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<bool> setting = actions_.setSize(size);
  const bool outside = co_await std::move(setting);
  // The object may be destroyed during the wait, so no member is touched before this check.
  if (guard.gone()) co_return;
  if (outside && !atBound_) {
    atBound_ = true;
    if (actions_.haptic) actions_.haptic();
  } else if (!outside) {
    atBound_ = false;
  }
}

}  // namespace quorindal
