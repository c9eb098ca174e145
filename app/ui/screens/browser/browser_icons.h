#pragma once

// The browser's line icons, drawn on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

enum class BrowserIcon {
  back,
  forward,
  reload,
  star,
  starFilled,
  history,
  responsive,
  find,
  more,
  globe,
  rotate,
  phone,
  link,
  external,
  zoomIn,
  zoomOut,
  textSize,
  cookie,
  brush,
  historyOff,
  radioOn,
  radioOff,
  boxOn,
  boxOff,
  bin,
  code,
  pick,
  cells,
  palette,
  ruler,
  setSquare,
  grid,
  sun,
  moon,
  pin,
  dockBottom,
  dockRight,
  dockLeft,
};

VoIcon browserIcon(BrowserIcon icon);

}  // namespace quorindal
