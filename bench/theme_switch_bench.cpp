// Switching the app theme of a full window: a few hundred widgets that read the tokens,
// plus stock widgets that follow the application palette. Reports the cost of each frame
// of the 200 ms animation (lerp, palette, repaint of the whole window).
#include "bench_support.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace quorindal;

namespace {

// A small card that draws itself from the tokens, like every Vo control.
class TokenCard : public QWidget {
 public:
  explicit TokenCard(int index) : index_(index) {
    setFixedSize(96, 30);
    voWatch(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(vo.colors.line, 1));
    p.setBrush(index_ % 7 == 0 ? vo.colors.selection() : vo.colors.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, VoRadius::control);
    const VoTextStyle text = index_ % 3 == 0 ? vo.type.mono() : vo.type.body();
    p.setFont(text.font());
    p.setPen(index_ % 5 == 0 ? vo.colors.accent : text.color);
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignVCenter, QStringLiteral("host-%1").arg(index_));
  }

 private:
  int index_;
};

AppTheme themeOf(const char* id) {
  return buildAppTheme(colorsForThemeId(id, VoBrightness::dark), VoDensity::desktop, true, false, "Geist");
}

struct Window {
  std::unique_ptr<QWidget> root;
};

Window makeWindow(int cards) {
  bench::widgetApplication();
  Window w{std::make_unique<QWidget>()};
  auto* grid = new QGridLayout(w.root.get());
  const int columns = 12;
  for (int i = 0; i < cards; ++i) grid->addWidget(new TokenCard(i), i / columns, i % columns);
  const int row = cards / columns + 1;
  for (int i = 0; i < columns; ++i) {
    // Stock widgets follow the application palette the service sets on each frame.
    if (i % 3 == 0) grid->addWidget(new QLineEdit(QStringLiteral("filter")), row, i);
    if (i % 3 == 1) grid->addWidget(new QLabel(QStringLiteral("label")), row, i);
    if (i % 3 == 2) grid->addWidget(new QPushButton(QStringLiteral("Run")), row, i);
  }
  w.root->resize(1280, 800);
  w.root->show();
  QApplication::processEvents();
  w.root->repaint();
  return w;
}

QVariantAnimation* themeAnimation() { return VoThemeService::instance().findChild<QVariantAnimation*>(); }

// One animation frame: the service interpolates and publishes the tokens at a given time
// of the run, then the whole window is painted.
void BM_ThemeSwitchFrame(benchmark::State& state) {
  Window w = makeWindow(int(state.range(0)));
  VoThemeService& service = VoThemeService::instance();
  bool light = false;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 12 == 0) {
      light = !light;
      service.setTheme(themeOf(light ? "papier" : "graphite"));
    }
    // 16 ms steps through the 200 ms run, skipping the end where the style sheet applies.
    themeAnimation()->setCurrentTime(std::min(16 * (frame % 12 + 1), VoThemeService::kAnimationMs - 1));
    w.root->repaint();
    ++frame;
  }
  state.SetLabel(std::to_string(state.range(0)) + " token widgets");
}
BENCHMARK(BM_ThemeSwitchFrame)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

// A whole switch in real time, as the user sees it: every frame the animation delivers
// is painted at once; counters give the frames and their mean and worst cost.
void BM_ThemeSwitchRealTime(benchmark::State& state) {
  Window w = makeWindow(int(state.range(0)));
  VoThemeService& service = VoThemeService::instance();
  QList<double> frameMs;
  QElapsedTimer clock;
  QObject listener;
  QObject::connect(&service, &VoThemeService::changed, &listener, [&] {
    clock.start();
    w.root->repaint();
    frameMs.append(clock.nsecsElapsed() / 1e6);
  });
  bool light = false;
  for (auto _ : state) {
    light = !light;
    service.setTheme(themeOf(light ? "papier" : "graphite"));
    while (service.animating()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  double total = 0;
  double worst = 0;
  for (double ms : frameMs) {
    total += ms;
    worst = std::max(worst, ms);
  }
  state.counters["frames_per_switch"] = double(frameMs.size()) / double(state.iterations());
  state.counters["frame_mean_ms"] = frameMs.isEmpty() ? 0 : total / frameMs.size();
  state.counters["frame_max_ms"] = worst;
}
BENCHMARK(BM_ThemeSwitchRealTime)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

namespace {

// The same window painted with no theme change: the floor under every frame above.
void BM_WindowRepaintBaseline(benchmark::State& state) {
  Window w = makeWindow(int(state.range(0)));
  for (auto _ : state) w.root->repaint();
}
BENCHMARK(BM_WindowRepaintBaseline)->Arg(300)->Unit(benchmark::kMillisecond);

// The service's own share of a frame: interpolating the tokens, setting the application
// palette and telling every watching widget, without painting.
void BM_ThemeStepWithoutPaint(benchmark::State& state) {
  Window w = makeWindow(int(state.range(0)));
  VoThemeService& service = VoThemeService::instance();
  bool light = false;
  int frame = 0;
  for (auto _ : state) {
    if (frame % 12 == 0) {
      light = !light;
      service.setTheme(themeOf(light ? "papier" : "graphite"));
    }
    themeAnimation()->setCurrentTime(std::min(16 * (frame % 12 + 1), VoThemeService::kAnimationMs - 1));
    ++frame;
  }
}
BENCHMARK(BM_ThemeStepWithoutPaint)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
