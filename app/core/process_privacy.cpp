#include "core/process_privacy.h"

#include "core/diagnostics.h"

#include <QString>

#include <sys/prctl.h>

namespace quorindal {

void keepProcessMemoryPrivate() {
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) diag(QStringLiteral("cannot keep this process from being dumped"));
}

}  // namespace quorindal
