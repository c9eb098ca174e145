#pragma once

#include <QString>

#include <chrono>

namespace quorindal {

// A duration for connection-log details: seconds with one decimal under 10 s ("0.4", "9.9"),
// whole seconds from there on ("12").
QString secondsText(std::chrono::milliseconds duration);

}  // namespace quorindal
