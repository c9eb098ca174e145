/*
 * Turns a persistence kind into its text; without a default case, compilers can warn about an
 * unhandled enumerator. Values outside the enum give an empty string.
 */
#include "ssh/session/active_persistence.h"

namespace quorindal {

QString activePersistenceName(ActivePersistence persistence) {
  switch (persistence) {
    case ActivePersistence::unknown:
      return QStringLiteral("unknown");
    case ActivePersistence::tmux:
      return QStringLiteral("tmux");
    case ActivePersistence::screen:
      return QStringLiteral("screen");
    case ActivePersistence::none:
      return QStringLiteral("none");
  }
  return {};
}

}  // namespace quorindal
