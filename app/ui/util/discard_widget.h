#pragma once

#include <QWidget>

namespace quorindal {

// Takes a widget out of its window at once and deletes it from the event loop: safe while one of
// its own handlers is still running, and no lookup finds it meanwhile.
inline void discardWidget(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace quorindal
