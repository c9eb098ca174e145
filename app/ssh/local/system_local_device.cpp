#include "ssh/local/system_local_device.h"

#include <QProcessEnvironment>

namespace quorindal {

QString SystemLocalDevice::realHome() {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString home = environment.value(QStringLiteral("HOME"));
  if (home.isEmpty()) home = environment.value(QStringLiteral("USERPROFILE"));
  const qsizetype sandbox = home.indexOf(QStringLiteral("/Library/Containers/"));
  if (sandbox > 0) home.truncate(sandbox);
  return home;
}

}  // namespace quorindal
