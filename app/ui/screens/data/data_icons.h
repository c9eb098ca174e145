#pragma once

// The database client's line icons, drawn on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

enum class DataIcon {
  database,
  table,
  refresh,
  filter,
  bin,
  lock,
  linkOff,
  bolt,
  pencil,
  columns,
  terminal,
  people,
  back,
  chevronLeft,
};

VoIcon dataIcon(DataIcon icon);

}  // namespace quorindal
