#pragma once

// The line icons of the phone session screens (key bar, compose bar, pager and its sheet),
// drawn on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

namespace quorindal {

enum class PhoneIcon {
  chevronLeft,
  chevronUp,
  chevronDown,
  chevronRight,
  returnArrow,
  clipboard,
  fileUpload,
  keyboard,
  keyboardAlt,
  shortLines,
  sliders,
  dragHandle,
  history,
  sendArrow,
  back,
  refresh,
  textIncrease,
  textDecrease,
  formatSize,
  folder,
  uploadFile,
  stopCircle,
};

VoIcon phoneIcon(PhoneIcon icon);

}  // namespace quorindal
