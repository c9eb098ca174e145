/*
 * Wraps a content widget in a frameless scroll area that resizes it to the viewport.
 */
#include "ui/screens/editor/sidebar_scroll.h"

#include <QScrollArea>

namespace quorindal {

QScrollArea* sidebarScroll(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  // Must follow setWidget, which turns the content's background fill on.
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace quorindal
