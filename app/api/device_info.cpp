/*
 * Describes this computer by its trimmed host name, with "linux" for a blank one and as the
 * platform.
 */
#include "api/device_info.h"

#include <QSysInfo>

namespace quorindal {

DeviceInfo DeviceInfo::detect() { return fromHostName(QSysInfo::machineHostName()); }

DeviceInfo DeviceInfo::fromHostName(const QString& hostName) {
  const QString name = hostName.trimmed();
  return {name.isEmpty() ? QStringLiteral("linux") : name, QStringLiteral("linux")};
}

}  // namespace quorindal
