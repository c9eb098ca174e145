// The program_start_bench's comparison: a bare Qt Widgets window that says "first frame" on its
// standard error once it has been painted, then waits to be ended. With "--text" it shows one
// line of text in a label, so that it pays fontconfig's set-up and a first font as the program does.
// With "--screen-text" it shows the unlock screen's own text instead: its lines, in the six faces
// the screen draws them in, from the same bundled font files, the long ones wrapped in the
// screen's column. That is what any window showing that screen pays for its text, whatever else
// it does.

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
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

// The bundled family, registered as the program registers it before its first frame.
void registerScreenFonts() {
  const QString installed = QStringLiteral("/usr/local/share/quorindal/fonts");
  const QDir dir(qEnvironmentVariableIsSet("QUORINDAL_FONTS_DIR") ? qEnvironmentVariable("QUORINDAL_FONTS_DIR")
                                                                  : installed);
  for (const char* style : {"Regular", "Medium", "SemiBold"})
    QFontDatabase::addApplicationFont(dir.filePath(QStringLiteral("Geist-%1.ttf").arg(QLatin1String(style))));
}

void addScreenText(QWidget* window) {
  registerScreenFonts();
  struct Line {
    const char* text;
    QFont::Weight weight;
    int pixels;
  };
  const Line lines[] = {
      {"quorindal", QFont::DemiBold, 17},
      {"Unlock the vault", QFont::DemiBold, 22},
      {"Hosts, keys and passwords are encrypted on this device with a master password Quorindal never knows.",
       QFont::Normal, 13},
      {"Master password", QFont::Medium, 12},
      {"Unlock", QFont::Medium, 13},
      {"I lost my password", QFont::Normal, 12},
      {"Master password and recovery key both lost: the data is lost. Nobody can recover it, not even us.",
       QFont::Normal, 12},
  };
  auto* column = new QWidget(window);
  column->setFixedWidth(380);
  column->move(450, 40);
  auto* layout = new QVBoxLayout(column);
  for (const Line& line : lines) {
    auto* label = new QLabel(QString::fromUtf8(line.text));
    QFont font(QStringLiteral("Geist"));
    font.setWeight(line.weight);
    font.setPixelSize(line.pixels);
    label->setFont(font);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
    auto* label = new QLabel(QStringLiteral("Unlock the vault"), &window);
    label->move(40, 40);
  }
  if (QCoreApplication::arguments().contains(QStringLiteral("--screen-text"))) addScreenText(&window);
  window.resize(1440, 900);
  window.show();
  return app.exec();
}
