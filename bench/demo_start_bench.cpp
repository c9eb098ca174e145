// Starting into the demo beside a restart into the real engine, in one window that remounts the
// root on each new container as the program's does (offscreen), both in the same run:
//
// - BM_StartIntoTheDemo, each iteration in turn:
//   real_ms: the restart of the real engine (an empty vault; the engine itself is built once per
//   process, as the program keeps it) from the restart to the first paint of the screen it lands
//   on, the welcome;
//   demo_ms: from Return on the welcome's sign-in with the demo credentials to the first paint of
//   the demo's shell.
//   Counters: the median, least and most of each, and the medians' difference (goal: under 100).

#include "bench_support.h"
#include "core/no_local_authentication.h"
#include "support/temp_support_dir.h"
#include "ui/app/app_boot.h"
#include "ui/app/app_restart.h"
#include "ui/app/app_root.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/dev/demo_mode.h"
#include "ui/screens/welcome/welcome_screen.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/shell_root.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quorindal::bench {
namespace {

// Serves the event loop until `done` holds; throws after a minute.
void until(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 60000) throw std::runtime_error("the screen never got there");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

// Notes the time of the first paint of a widget of type W after `arm`.
template <class W>
class FirstPaint : public QObject {
 public:
  void arm() {
    painted.reset();
    timer.start();
  }
  std::optional<qint64> painted;
  QElapsedTimer timer;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted && timer.isValid() && event->type() == QEvent::Paint && qobject_cast<W*>(watched)) {
      painted = timer.nsecsElapsed();
    }
    return false;
  }
};

// The program's window and boot over a fresh support folder.
struct Program {
  Program() {
    boot.setPreferenceStore(prefs);
    // The app lock would stand between the boot and the screens on this machine (PAM).
    boot.setExtraOverrides({ProviderContainer::overrideWithValue(
        localAuthenticationProvider, std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication))});
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = true;  // no transition between the sign-in and the frame
    VoThemeScope::install(window.get(), vo);
    layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QObject::connect(&boot, &AppBoot::containerEnding, window.get(), [this] { delete std::exchange(root, nullptr); });
    QObject::connect(&boot, &AppBoot::containerReady, window.get(), [this] {
      if (root) return;
      root = new ShellRoot(*boot.container());
      layout->addWidget(root);
    });
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
  }
  ~Program() {
    VoToasts::dismiss();
    delete std::exchange(root, nullptr);
    window.reset();
    QCoreApplication::processEvents();
  }

  std::optional<RootScreen> screen() const {
    AppRoot* app = window->findChild<AppRoot*>();
    return app ? app->screen() : std::nullopt;
  }
  template <class T>
  T* find(const char* name) const {
    for (T* found : window->findChildren<T*>(QString::fromLatin1(name))) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }
  void click(const char* control) const {
    auto* target = find<VoInteractive>(control);
    if (!target) throw std::runtime_error(control);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
  }
  QLineEdit* line(const char* field) const {
    auto* input = find<VoTextField>(field);
    if (!input) throw std::runtime_error(field);
    return qobject_cast<QLineEdit*>(input->editor());
  }
  void restart() { run((*boot.container()->read(appRestartProvider))()); }

  bool application = (widgetApplication(), true);  // before the boot, which watches it
  test::TempSupportDir support;
  std::shared_ptr<test::FakePreferenceStore> prefs = std::make_shared<test::FakePreferenceStore>();
  AppBoot boot;
  std::unique_ptr<QWidget> window;
  QVBoxLayout* layout = nullptr;
  QWidget* root = nullptr;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.at(values.size() / 2);
}

void BM_StartIntoTheDemo(benchmark::State& state) {
  Program program;
  run(program.boot.boot());  // builds the real engine once, as the program's first start does
  until([&] { return program.screen() == RootScreen::welcome; });
  FirstPaint<WelcomeScreen> welcomePaint;
  FirstPaint<AdaptiveShell> shellPaint;
  qApp->installEventFilter(&welcomePaint);
  qApp->installEventFilter(&shellPaint);

  std::vector<double> real;
  std::vector<double> demo;
  for (auto _ : state) {
    // The real engine, started again.
    demo::DemoMode::setOn(*program.prefs, false);
    welcomePaint.arm();
    program.restart();
    until([&] { return program.screen() == RootScreen::welcome && welcomePaint.painted.has_value(); });
    real.push_back(*welcomePaint.painted / 1e6);

    // The welcome's sign-in with the demo credentials.
    program.click("welcome-sign-in");
    until(
        [&] { return program.screen() == RootScreen::welcomeSignIn && program.find<VoTextField>("welcome-password"); });
    QTest::keyClicks(program.line("welcome-email"), demo::DemoMode::email());
    QLineEdit* password = program.line("welcome-password");
    QTest::keyClicks(password, QStringLiteral("vesk"));
    shellPaint.arm();
    QTest::keyClick(password, Qt::Key_Return);
    until([&] { return program.boot.inDemo() && shellPaint.painted.has_value(); });
    demo.push_back(*shellPaint.painted / 1e6);
    state.SetIterationTime(demo.back() / 1000);
    // The old roots go at once, not with the next iteration's measure.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  qApp->removeEventFilter(&welcomePaint);
  qApp->removeEventFilter(&shellPaint);

  state.counters["real_ms"] = median(real);
  state.counters["real_min_ms"] = *std::min_element(real.begin(), real.end());
  state.counters["real_max_ms"] = *std::max_element(real.begin(), real.end());
  state.counters["demo_ms"] = median(demo);
  state.counters["demo_min_ms"] = *std::min_element(demo.begin(), demo.end());
  state.counters["demo_max_ms"] = *std::max_element(demo.begin(), demo.end());
  state.counters["demo_minus_real_ms"] = median(demo) - median(real);
}
BENCHMARK(BM_StartIntoTheDemo)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal::bench
