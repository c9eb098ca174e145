#include "ui/widgets/vo_focus_highlight.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace quorindal {
namespace {

class FocusHighlight : public QObject {
 public:
  explicit FocusHighlight(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

  bool keyboard() const { return keyboard_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        set(true);
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        set(false);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void set(bool keyboard) {
    if (keyboard_ == keyboard) return;
    keyboard_ = keyboard;
    if (QWidget* focused = QApplication::focusWidget()) focused->update();
  }

  bool keyboard_ = true;
};

}  // namespace

bool voFocusRingsShown() {
  if (!qApp) return true;
  static FocusHighlight* highlight = nullptr;
  if (!highlight) highlight = new FocusHighlight(qApp);
  return highlight->keyboard();
}

}  // namespace quorindal
