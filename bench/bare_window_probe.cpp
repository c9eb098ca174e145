// The program_start_bench's comparison: a bare Qt Widgets window that says "first frame" on its
// standard error once it has been painted, then waits to be ended. With "--text" it shows one
// line of text in a label, so that it pays fontconfig's set-up and a first font as the program does.

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
 protected:
  bool event(QEvent* event) override {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Paint && !painted_) {
      painted_ = true;
      QTimer::singleShot(0, this, [] {
        std::fputs("bare window: first frame\n", stderr);
        std::fflush(stderr);
      });
    }
    return handled;
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
    auto* label = new QLabel(QStringLiteral("Unlock the vault"), &window);
    label->move(40, 40);
  }
  window.resize(1440, 900);
  window.show();
  return app.exec();
}
