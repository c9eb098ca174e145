#pragma once

#include "core/clock.h"
#include "core/connectivity_source.h"

#include <QNetworkInterface>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quorindal {

// The kind of one network interface from its name and type, or nullopt for interfaces that do
// not connect this device anywhere (loopback, container and virtual-machine bridges).
std::optional<NetworkKind> classifyInterface(const QString& name, QNetworkInterface::InterfaceType type);

// The kinds of the interfaces that are up, running and hold an address beyond loopback and
// link-local, sorted, without duplicates; {none} when there are none.
NetworkKinds readInterfaceKinds();

// Connectivity on Linux: the interfaces, read again on every report of Qt's network-information
// backend (when one loads, once the first frame is shown) and every few seconds, since no backend reports VPNs or runs
// without a system bus. The backend's own medium counts only when no interface shows a network.
class SystemConnectivitySource : public ConnectivitySource {
  Q_OBJECT
 public:
  using Reader = std::function<NetworkKinds()>;
  static constexpr std::chrono::milliseconds kPollInterval{2000};

  explicit SystemConnectivitySource(Clock& clock = Clock::system(), Reader reader = readInterfaceKinds,
                                    bool useBackend = true, QObject* parent = nullptr);
  ~SystemConnectivitySource() override;

  std::optional<NetworkKinds> current() override;

 private:
  void loadBackend();
  NetworkKinds read() const;
  void refresh();
  void schedulePoll();

  Clock& clock_;
  Reader reader_;
  bool backend_ = false;
  std::optional<NetworkKinds> last_;
  ScheduledCallHandle poll_;
};

}  // namespace quorindal
