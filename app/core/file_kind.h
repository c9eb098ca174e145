#pragma once

namespace quorindal {

// Kinds of directory entries, for icons and colours.
enum class FileKind {
  folder,
  symlink,
  code,
  script,
  data,
  markup,
  style,
  image,
  audio,
  video,
  archive,
  document,
  executable,
  text,
  other,
};

struct FileKindInfo {
  FileKind kind = FileKind::other;
  bool hidden = false;  // a dot-name other than "." and ".."
  bool operator==(const FileKindInfo&) const = default;
};

}  // namespace quorindal
