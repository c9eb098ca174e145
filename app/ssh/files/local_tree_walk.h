#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

// Recursive work on this computer's folders, walked by their open descriptors (openat,
// fstatat without following, unlinkat), so a folder swapped for a link while it is walked
// leads nowhere: the walk goes on in the folder it opened, or stops at the swap. Bounded in
// depth and entries like every walk. Blocking: runs on a worker thread. Failures are
// SftpFailure.
class LocalTreeWalk {
 public:
  // Removes `path` and everything below it; nothing there is fine; a link goes as a link.
  static void remove(const QString& path);
  // Gives `mode` to every folder and file below `path` (not `path` itself), never to links.
  static void chmodBelow(const QString& path, int mode);

  // Called with each folder once it is open, before what it holds is read: tests swap it there.
  static std::function<void(const QString& folder)>& testHook();
};

}  // namespace quorindal
