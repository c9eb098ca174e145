#pragma once

#include <QString>

namespace quorindal {

// How this computer introduces itself to the account server and to the user's other devices.
struct DeviceInfo {
  QString name;
  QString platform;

  // The local host name ("linux" when it is empty) and the platform "linux".
  static DeviceInfo detect();
  static DeviceInfo fromHostName(const QString& hostName);

  bool operator==(const DeviceInfo&) const = default;
};

}  // namespace quorindal
