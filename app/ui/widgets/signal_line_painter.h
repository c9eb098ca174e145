#pragma once

#include "core/link_state.h"

#include <QLineF>
#include <QList>

namespace quorindal {

enum class SignalTone { muted, success, warning, danger };

struct SignalStroke {
  QLineF line;
  SignalTone tone;
  bool operator==(const SignalStroke&) const = default;
};

// The strokes of a signal line `width` × `height` for one state at animation value `t`.
QList<SignalStroke> signalLineStrokes(LinkState state, double t, bool arriving, bool reducedMotion, double width,
                                      double height);

// The two segments of a still signal mark: 0 to 0.58 of the width and 0.66 to the end.
QList<QLineF> signalMarkSegments(double width, double height);

}  // namespace quorindal
