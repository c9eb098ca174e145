#pragma once

#include <QString>

namespace quorindal {

// Cloning repositories on a host or on this computer, and the shell quoting that every
// script sent to a host relies on.
class GitClone {
 public:
  // One POSIX shell word whose value is exactly `text`: always single-quoted (also when it
  // would be safe bare, and '' for the empty text), so nothing in it is ever expanded.
  static QString quote(const QString& text);

  // The shell form of a folder path typed by the user: "~" and a leading "~/" mean the home
  // of the machine that runs the shell; "~user" and everything else are taken literally.
  static QString shellPath(const QString& path);
};

}  // namespace quorindal
