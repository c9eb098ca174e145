#include "ssh/files/failure_text.h"

#include <stdexcept>

namespace quorindal {

QString failureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    // Not a std::exception: the generic text below.
  }
  return QStringLiteral("unknown error");
}

}  // namespace quorindal
