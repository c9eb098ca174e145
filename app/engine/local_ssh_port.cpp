#include "engine/local_ssh_port.h"

#include <QtGlobal>

#include <algorithm>

namespace quorindal {

int localSshPortFrom(const QString& value) {
  bool ok = false;
  const int port = value.toInt(&ok, 10);
  // toInt takes surrounding blanks and a sign; a port is digits only.
  const bool digits =
      !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  return ok && digits && port >= 1 && port <= 65535 ? port : 22;
}

int localSshPortFromEnvironment() { return localSshPortFrom(qEnvironmentVariable(kLocalSshPortVariable)); }

}  // namespace quorindal
