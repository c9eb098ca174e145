#pragma once

// The line icons of the shell, drawn on the glyphs' 16-unit grid.

#include "ui/widgets/vo_icon.h"

#include <QWidget>

namespace quorindal {

enum class ShellIcon {
  sliders,
  lockClosed,
  lockOpen,
  bolt,
  terminal,
  computer,
  devices,
  splitVertical,
  chevronsLeft,
  chevronsRight,
  server,
  search,
  textSearch,
  code,
  palette,
  command,
  bell,
  bellRinging,
  pauseCircle,
  history,
  play,
  stop,
  download,
  route,
  pencil,
  folderMove,
  bin,
  plusBox,
  grid,
  globe,
};

VoIcon shellIcon(ShellIcon icon);

// One icon drawn `size` square in the muted ink.
class ShellIconView : public QWidget {
  Q_OBJECT

 public:
  ShellIconView(ShellIcon icon, int size, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VoIcon icon_;
  int size_;
};

}  // namespace quorindal
