/*
 * Lets a dial through unasked while the device's recorded time is younger than the window;
 * otherwise the installed prompt decides, and only a yes is recorded.
 */
#include "ssh/links/presence_memory.h"

namespace quorindal {

QCoro::Task<bool> PresenceMemory::confirmRemoteTerminal(QString deviceId, QString deviceName) {
  if (!confirmation_) co_return true;
  const QDateTime now = clock_.now();
  const auto last = seen_.constFind(deviceId);
  if (last != seen_.constEnd() && last->secsTo(now) < window_.count()) {
    seen_[deviceId] = now;
    co_return true;
  }
  // Taken before the prompt suspends: if this object ends meanwhile, the answer is still returned
  // but seen_ is not touched.
  const LifetimeGuard guard = life_.guard();
  // A copy: the screens may replace the confirmation while the prompt is up.
  const Confirmation asking = confirmation_;
  QCoro::Task<bool> prompting = asking(deviceName);
  const bool confirmed = co_await std::move(prompting);
  if (confirmed && !guard.gone()) seen_[deviceId] = clock_.now();
  co_return confirmed;
}

void PresenceMemory::refresh() {
  const QDateTime now = clock_.now();
  for (QDateTime& when : seen_) when = now;
}

}  // namespace quorindal
