#pragma once

// Two fingers on a terminal change its font size: the size when the pinch began times the
// fingers' distance over their distance then. Only touch pointers count; a third finger ends the
// pinch, and only a new pair starts another. Each arrival at the smallest or largest size is
// felt once (a light haptic), however long the fingers keep moving past it.

#include "core/lifetime.h"

#include <QCoroTask>
#include <QList>
#include <QPointF>

#include <functional>
#include <optional>
#include <utility>

namespace quorindal {

class TerminalPinchZoom {
 public:
  struct Actions {
    std::function<double()> currentSize;
    // Snaps, clamps and stores the size; answers whether the request lay outside the range.
    std::function<QCoro::Task<bool>(double)> setSize;
    std::function<void()> haptic;
    // The indicator: shown while pinching, hidden a while after.
    std::function<void()> pinchStarted;
    std::function<void()> pinchEnded;
  };

  explicit TerminalPinchZoom(Actions actions) : actions_(std::move(actions)) {}
  TerminalPinchZoom(const TerminalPinchZoom&) = delete;
  TerminalPinchZoom& operator=(const TerminalPinchZoom&) = delete;

  void pointerDown(int id, QPointF position, bool touch);
  void pointerMove(int id, QPointF position);
  void pointerUp(int id);
  bool pinching() const { return startDistance_.has_value(); }

 private:
  void endPinch();
  QCoro::Task<void> request(double size);

  Actions actions_;
  QList<std::pair<int, QPointF>> pointers_;  // in the order they went down
  std::optional<double> startDistance_;
  double startSize_ = 0;
  bool atBound_ = false;
  Lifetime life_;
};

}  // namespace quorindal
