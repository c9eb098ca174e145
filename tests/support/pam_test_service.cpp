#include "support/pam_test_service.h"

#include <QFile>

#include <stdexcept>

namespace quorindal::test {

QString testAccountsPassword() {
  QFile passwordFile(QStringLiteral("/etc/quorindal-test/password"));
  if (!passwordFile.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(
        "no test account password in /etc/quorindal-test/password: run "
        "scripts/setup-test-user.sh as root");
  }
  return QString::fromUtf8(passwordFile.readAll()).trimmed();
}

PamTestService::PamTestService() {
  QFile file(dir_.filePath(name()));
  if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write("auth required pam_unix.so\naccount required pam_unix.so\n") < 0) {
    throw std::runtime_error("cannot write the test's PAM service");
  }
}

}  // namespace quorindal::test
