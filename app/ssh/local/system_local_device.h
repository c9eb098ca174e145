#pragma once

#include <QString>

namespace quorindal {

// What this computer's own account looks like to the programs that act on it.
class SystemLocalDevice {
 public:
  // HOME, else USERPROFILE, else ""; cut before "/Library/Containers/" when that occurs after
  // the first character, so a sandboxed process still reports the real home.
  static QString realHome();
};

}  // namespace quorindal
