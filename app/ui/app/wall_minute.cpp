#include "ui/app/wall_minute.h"

#include "ui/app/providers.h"

#include <chrono>

namespace quorindal {

WallMinute::WallMinute(Clock& clock) : Notifier<Timestamp>(Timestamp::fromDateTime(clock.now())), clock_(clock) {
  next_ = clock_.schedule(std::chrono::minutes(1), [this] { tick(); });
}

WallMinute::~WallMinute() {
  if (next_) next_->cancel();
}

void WallMinute::tick() {
  next_ = clock_.schedule(std::chrono::minutes(1), [this] { tick(); });
  set(Timestamp::fromDateTime(clock_.now()));
}

const Provider<WallMinute> wallMinuteProvider("wallMinuteProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  return std::shared_ptr<WallMinute>(new WallMinute(*clock), [clock](WallMinute* minute) { delete minute; });
});

}  // namespace quorindal
