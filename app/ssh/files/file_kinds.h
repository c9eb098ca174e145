#pragma once

#include "core/file_kind.h"

#include <QString>

#include <optional>

namespace quorindal {

// Sorts directory entries into kinds for their icons and colours.
class FileKinds {
 public:
  // `modeText` is the ten-character listing form, when known (executables without an
  // extension are told apart by it).
  static FileKindInfo classify(const QString& name, bool isDir, bool isLink,
                               const std::optional<QString>& modeText = std::nullopt);
};

// The permission texts the file manager shows and edits.
// The listing form: drwxr-xr-x for a folder with 0755, l--------- for a link without mode.
QString modeText(std::optional<int> mode, bool isDir, bool isLink);
// The permission bits in octal: 644, 2755, 007.
QString octalText(int mode);
// The bits of a trimmed 3- or 4-digit octal text ("0644", " 755 "); none for anything else.
std::optional<int> parseOctalMode(const QString& text);

}  // namespace quorindal
