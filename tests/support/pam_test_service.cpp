#include "support/pam_test_service.h"

#include <QFile>

#include <stdexcept>

namespace quorindal::test {

PamTestService::PamTestService() {
  QFile file(dir_.filePath(name()));
  if (!dir_.isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write("auth required pam_unix.so\naccount required pam_unix.so\n") < 0) {
    throw std::runtime_error("cannot write the test's PAM service");
  }
}

}  // namespace quorindal::test
