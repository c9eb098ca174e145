#pragma once

// What the file manager's dialogs answer; the pane performs the operation.

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorindal {

// The twelve mode bits (0 … 07777) and whether a folder's contents follow.
struct PermissionsChoice {
  int mode = 0;
  bool recursive = false;
  bool operator==(const PermissionsChoice&) const = default;
};

// Numeric ids; a missing one stays as it is.
struct OwnerChoice {
  std::optional<qint64> uid;
  std::optional<qint64> gid;
  bool recursive = false;
  bool operator==(const OwnerChoice&) const = default;
};

struct DropChoice {
  bool overwrite = false;
  bool operator==(const DropChoice&) const = default;
};

// One dropped file as the confirmation lists it.
struct DropFileSummary {
  QString name;
  qint64 size = 0;
  bool operator==(const DropFileSummary&) const = default;
};

// One item dropped from the desktop: a local path, with its size and bytes when the drop
// carries them.
struct DesktopDropItem {
  QString localPath;
  std::optional<qint64> size;
  std::optional<QByteArray> bytes;
};

}  // namespace quorindal
