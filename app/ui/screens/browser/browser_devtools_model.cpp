/*
 * Keeps the tool choice in step with clicks and requests, and formats byte counts in steps of
 * 1024.
 */
#include "ui/screens/browser/browser_devtools_model.h"

namespace quorindal {

bool DevToolChoice::choose(DevTool tool) {
  if (tool == shown_) return false;
  shown_ = tool;
  return true;
}

bool DevToolChoice::request(std::optional<DevTool> tool) {
  const std::optional<DevTool> previous = requested_;
  // Stored even when nothing switches: console, then none, then console again counts as a new
  // request.
  requested_ = tool;
  if (!tool || tool == previous) return false;
  return choose(*tool);
}

QString formatBytes(qint64 bytes) {
  constexpr qint64 kilo = 1024;
  constexpr qint64 mega = 1024 * 1024;
  if (bytes < kilo) return QString::number(bytes) + QStringLiteral(" o");
  if (bytes < mega) {
    const double k = double(bytes) / kilo;
    // 1536 bytes give "1.5 Ko", 20000 give "20 Ko".
    return QString::number(k, 'f', bytes < 10 * kilo ? 1 : 0) + QStringLiteral(" Ko");
  }
  return QString::number(double(bytes) / mega, 'f', 1) + QStringLiteral(" Mo");
}

}  // namespace quorindal
