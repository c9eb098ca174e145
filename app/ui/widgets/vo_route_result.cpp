#include "ui/widgets/vo_route_result.h"

#include "core/signal_or_gone.h"

namespace quorindal {

QCoro::Task<std::optional<std::any>> voRouteResult(VoModalRoute* route) {
  // The route emits closed() just before deleting itself (or while being destroyed with its
  // window), so the result is read in time, and the wait ends however the route went.
  std::optional<std::any> result;
  bool done = false;
  auto connection = QObject::connect(route, &VoModalRoute::closed, route, [&result, &done, route] {
    result = route->result();
    done = true;
  });
  if (!done) {
    QCoro::Task<bool> closing = signalOrGone(route, &VoModalRoute::closed);
    co_await std::move(closing);
  }
  QObject::disconnect(connection);
  co_return result;
}

}  // namespace quorindal
