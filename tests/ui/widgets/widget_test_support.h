#pragma once

#include "support/qt_printers.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <ostream>
#include <utility>

// Readable values in failure messages (QString's printer is shared with the other tests).
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join(", ").toStdString() << ']'; }

namespace quorindal::test {

inline void sendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {},
                    bool autoRepeat = false) {
  QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
  QApplication::sendEvent(target, &event);
}

// Press and release, as a short key stroke.
inline void stroke(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}) {
  sendKey(target, QEvent::KeyPress, key, modifiers);
  sendKey(target, QEvent::KeyRelease, key, modifiers);
}

inline void hoverEnter(QWidget* target) {
  const QPointF inside(target->width() / 2.0, target->height() / 2.0);
  QEnterEvent event(inside, target->mapToGlobal(inside), target->mapToGlobal(inside));
  QApplication::sendEvent(target, &event);
}

inline void hoverLeave(QWidget* target) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(target, &event);
}

// The current tokens with the given density.
inline Vo voWithDensity(const QWidget* widget, VoDensity density) {
  Vo vo = Vo::of(widget);
  vo.space.density = density;
  vo.type.density = density;
  return vo;
}

// Every widget shown as a window of its own while it lives: a control made without a parent and
// shown before a layout takes it is, for a moment, a window on the desktop.
class WindowsShown : public QObject {
 public:
  WindowsShown() { QApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // Menus, tooltips and dialogs are windows by design; a control left without a parent is a
      // plain one.
      if (widget && widget->isWindow() && widget->windowType() == Qt::Window) {
        shown.append({widget, widget->metaObject()->className()});
      }
    }
    return false;
  }
  // Each window shown but `expected`, by class.
  QStringList besides(const QWidget* expected) const {
    QStringList others;
    for (const auto& [widget, className] : shown) {
      if (widget != expected) others << className;
    }
    return others;
  }
  QList<std::pair<const QWidget*, QString>> shown;
};

// A shown top-level window to put controls in, with keyboard focus available.
class TestWindow : public QWidget {
 public:
  explicit TestWindow(QSize size = {800, 600}) {
    resize(size);
    show();
    activateWindow();
    QApplication::setActiveWindow(this);
    (void)QTest::qWaitForWindowExposed(this);
  }
};

}  // namespace quorindal::test
