#include "ssh/session/seconds_text.h"

namespace quorindal {

QString secondsText(std::chrono::milliseconds duration) {
  const double seconds = double(duration.count()) / 1000.0;
  return QString::number(seconds, 'f', duration < std::chrono::seconds(10) ? 1 : 0);
}

}  // namespace quorindal
