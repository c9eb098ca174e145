#pragma once

// The editor's line icons, drawn on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

enum class EditorIcon {
  back,
  tree,
  run,
  debug,
  reindent,
  undo,
  redo,
  save,
  saveAs,
  find,
  replace,
  wrap,
  palette,
  lock,
  computer,
  server,
  folder,
  newFile,
  newFolder,
  pin,
  book,
  swap,
  refresh,
  unlink
};

VoIcon editorIcon(EditorIcon icon);

}  // namespace quorindal
