#include "core/connectivity_network_monitor.h"

#include "core/system_connectivity_source.h"

#include <QStringList>

namespace quorindal {
namespace {

const char* wordOf(NetworkKind kind) {
  switch (kind) {
    case NetworkKind::bluetooth:
      return "bluetooth";
    case NetworkKind::wifi:
      return "wifi";
    case NetworkKind::ethernet:
      return "ethernet";
    case NetworkKind::mobile:
      return "mobile";
    case NetworkKind::vpn:
      return "vpn";
    case NetworkKind::satellite:
      return "satellite";
    case NetworkKind::other:
      return "other";
    case NetworkKind::none:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

ConnectivityNetworkMonitor::ConnectivityNetworkMonitor(QObject* parent)
    : ConnectivityNetworkMonitor(std::make_unique<SystemConnectivitySource>(), parent) {}

ConnectivityNetworkMonitor::ConnectivityNetworkMonitor(std::unique_ptr<ConnectivitySource> source, QObject* parent)
    : NetworkMonitor(parent), source_(std::move(source)) {
  connect(source_.get(), &ConnectivitySource::kindsChanged, this, &ConnectivityNetworkMonitor::handle);
  if (const auto kinds = source_->current()) handle(*kinds);
}

QString ConnectivityNetworkMonitor::summarize(const NetworkKinds& kinds) {
  QStringList words;
  for (NetworkKind kind : kinds) {
    if (const char* word = wordOf(kind); word && !words.contains(QLatin1String(word)))
      words.append(QLatin1String(word));
  }
  if (words.isEmpty()) return QStringLiteral("none");
  std::sort(words.begin(), words.end());  // QString's operator< compares UTF-16 code units
  return words.join('+');
}

void ConnectivityNetworkMonitor::handle(const NetworkKinds& kinds) {
  summary_ = summarize(kinds);
  const bool online =
      std::any_of(kinds.begin(), kinds.end(), [](NetworkKind kind) { return kind != NetworkKind::none; });
  if (online != online_) {
    online_ = online;
    Q_EMIT onlineChanged(online_);
  }
  Q_EMIT changes();
}

}  // namespace quorindal
