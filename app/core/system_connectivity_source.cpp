#include "core/system_connectivity_source.h"

#include "core/after_first_frame.h"

#include <QHostAddress>
#include <QNetworkInformation>

#include <algorithm>

namespace quorindal {
namespace {

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const char* prefix) { return name.startsWith(QLatin1String(prefix)); });
}

bool reachesBeyondTheLink(const QNetworkInterface& interface) {
  const auto entries = interface.addressEntries();
  return std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry& entry) {
    const QHostAddress ip = entry.ip();
    return !ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal();
  });
}

NetworkKind fromTransportMedium(QNetworkInformation::TransportMedium medium) {
  switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
      return NetworkKind::ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
      return NetworkKind::mobile;
    case QNetworkInformation::TransportMedium::WiFi:
      return NetworkKind::wifi;
    case QNetworkInformation::TransportMedium::Bluetooth:
      return NetworkKind::bluetooth;
    default:
      return NetworkKind::other;
  }
}

}  // namespace

std::optional<NetworkKind> classifyInterface(const QString& rawName, QNetworkInterface::InterfaceType type) {
  const QString name = rawName.toLower();
  if (type == QNetworkInterface::Loopback || name == QLatin1String("lo")) return std::nullopt;
  // Bridges and peers of containers and virtual machines are up whenever those run, network or not.
  if (startsWithAny(name, {"docker", "br-", "veth", "virbr", "vnet", "lxc", "lxdbr", "cni", "flannel", "cali", "vmnet",
                           "vboxnet", "podman", "kube", "dummy", "ifb", "sit", "ip6tnl", "gre"})) {
    return std::nullopt;
  }
  if (startsWithAny(name,
                    {"tun", "tap", "wg", "ppp", "tailscale", "zt", "utun", "ipsec", "vpn", "nordlynx", "proton"})) {
    return NetworkKind::vpn;
  }
  if (startsWithAny(name, {"wl", "wifi", "ath"})) return NetworkKind::wifi;
  if (startsWithAny(name, {"wwan", "wwp", "rmnet", "ccmni", "usb"})) return NetworkKind::mobile;
  if (startsWithAny(name, {"bnep", "bt-pan"})) return NetworkKind::bluetooth;
  if (startsWithAny(name, {"eth", "en", "em"})) return NetworkKind::ethernet;
  switch (type) {
    case QNetworkInterface::Wifi:
      return NetworkKind::wifi;
    case QNetworkInterface::Ethernet:
      return NetworkKind::ethernet;
    case QNetworkInterface::Ppp:
      return NetworkKind::vpn;
    case QNetworkInterface::Ieee80216:
    case QNetworkInterface::Phonet:
      return NetworkKind::mobile;
    case QNetworkInterface::Virtual:
      return std::nullopt;
    default:
      return NetworkKind::other;
  }
}

NetworkKinds readInterfaceKinds() {
  NetworkKinds kinds;
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& interface : interfaces) {
    const auto flags = interface.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack) || !reachesBeyondTheLink(interface)) {
      continue;
    }
    const auto kind = classifyInterface(interface.name(), interface.type());
    if (kind && !kinds.contains(*kind)) kinds.append(*kind);
  }
  std::sort(kinds.begin(), kinds.end());
  if (kinds.isEmpty()) kinds.append(NetworkKind::none);
  return kinds;
}

SystemConnectivitySource::SystemConnectivitySource(Clock& clock, Reader reader, bool useBackend, QObject* parent)
    : ConnectivitySource(parent), clock_(clock), reader_(std::move(reader)) {
  // Loading a backend loads GLib's or NetworkManager's plugin and reaches the system bus: the
  // interfaces answer until the first frame is shown.
  if (useBackend) afterFirstFrame(this, [this] { loadBackend(); });
  schedulePoll();
}

void SystemConnectivitySource::loadBackend() {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  auto* info = QNetworkInformation::instance();
  if (!info) return;
  backend_ = true;
  connect(info, &QNetworkInformation::reachabilityChanged, this, &SystemConnectivitySource::refresh);
  connect(info, &QNetworkInformation::transportMediumChanged, this, &SystemConnectivitySource::refresh);
  // Loaded after the first answer: what the backend adds is told now, not at the next poll.
  if (last_) refresh();
}

SystemConnectivitySource::~SystemConnectivitySource() {
  if (poll_) poll_->cancel();
}

std::optional<NetworkKinds> SystemConnectivitySource::current() {
  last_ = read();
  return last_;
}

NetworkKinds SystemConnectivitySource::read() const {
  NetworkKinds kinds = reader_();
  if (!backend_) return kinds;
  const auto* info = QNetworkInformation::instance();
  if (!info) return kinds;
  // An interface with an address wins over a backend that says "disconnected": backends judge by
  // the default route, and hosts on a network without one are still reachable.
  const auto reachability = info->reachability();
  if (kinds == NetworkKinds{NetworkKind::none} && reachability != QNetworkInformation::Reachability::Unknown &&
      reachability != QNetworkInformation::Reachability::Disconnected) {
    return {fromTransportMedium(info->transportMedium())};
  }
  return kinds;
}

void SystemConnectivitySource::refresh() {
  NetworkKinds kinds = read();
  if (last_ == kinds) return;
  last_ = kinds;
  Q_EMIT kindsChanged(kinds);
}

void SystemConnectivitySource::schedulePoll() {
  poll_ = clock_.schedule(kPollInterval, [this] {
    refresh();
    schedulePoll();
  });
}

}  // namespace quorindal
