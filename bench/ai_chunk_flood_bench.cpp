// 100,000 "agent_message_chunk" lines from the scripted agent into an open assistant pane:
// chunks per second from the prompt to the end of the turn; the longest single event the event
// loop handled meanwhile (how long the window could not repaint or take a key), and a 1 ms
// timer's largest gap (Qt runs timers after other pending work, so a busy loop delays them
// without any one step being long).
#include "ai/acp_transports.h"
#include "ai/ai_chat.h"
#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "support/scripted_agent.h"
#include "ui/app/ai_providers.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/ai/ai_chat_pane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace quorindal;

namespace {

constexpr int kChunks = 100000;

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times each event handled straight from the event loop (not those sent while handling one).
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!timing || depth_ > 0) {
      ++depth_;
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    const QEvent::Type eventType = event->type();
    const char* receiverClass = receiver->metaObject()->className();
    QElapsedTimer handling;
    handling.start();
    const double cpuBefore = threadCpuMs();
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    const double cpuMs = threadCpuMs() - cpuBefore;
    longestEventNs = std::max(longestEventNs, handling.nsecsElapsed());
    if (cpuMs > 16) ++eventsOver16Ms;
    if (cpuMs > longestEventCpuMs) {
      longestEventCpuMs = cpuMs;
      longestEventWhat = QStringLiteral("%1 to %2").arg(int(eventType)).arg(QString::fromLatin1(receiverClass));
    }
    return handled;
  }

  bool timing = false;
  qint64 longestEventNs = 0;
  // The same in this thread's processor time: apart from waits for a processor on a busy machine.
  double longestEventCpuMs = 0;
  // Which event that was (its type and receiver), to know where to look.
  QString longestEventWhat;
  int eventsOver16Ms = 0;

 private:
  int depth_ = 0;
};

TimingApplication& timingApplication() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorindal-bench";
  static char* argv[] = {name, nullptr};
  static auto* application = new TimingApplication(argc, argv);
  return *application;
}

void BM_AssistantPaneChunkFlood(benchmark::State& state) {
  TimingApplication& application = timingApplication();
  test::ScriptedAgent agent(
      Json{{"on", {{"session/prompt", Json::array({Json{{"chunk", "word "}, {"times", kChunks}}})}}}});
  const QString launch = agent.launch();
  ProviderContainer container(QList<ProviderContainer::Override>{
      ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&Clock::system(), [](auto*) {})),
      ProviderContainer::overrideWithValue(
          acpLauncherProvider, std::make_shared<AcpLauncher>(
                                   [launch](AiAgentSpec spec, QString cwd, TerminalSession*,
                                            std::optional<QString> key) -> QCoro::Task<std::shared_ptr<AcpTransport>> {
                                     spec.launch = launch;
                                     QCoro::Task<std::shared_ptr<LocalAcpTransport>> starting =
                                         LocalAcpTransport::start(spec, cwd, key);
                                     co_return co_await std::move(starting);
                                   })),
  });
  static const AppLocalizationsEn english;
  QWidget window;
  window.resize(440, 800);
  ProviderScope::install(&window, container);
  LocalizationScope::install(&window, english);
  auto* pane = new AiChatPane(QDir::tempPath(), nullptr, {}, &window);
  pane->resize(440, 800);
  window.show();
  AiChatController& chats = *container.read(aiChatProvider);
  test::waitUntil([&] { return chats.current() && chats.current()->current().status == AiChatStatus::ready; },
                  std::chrono::seconds(60));
  AiChat* chat = chats.current();
  if (!chat || chat->current().status != AiChatStatus::ready) {
    state.SkipWithError("the agent did not start");
    return;
  }
  for (auto _ : state) {
    qint64 longest = 0;
    double longestCpuMs = 0;
    double cpuAtTick = threadCpuMs();
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, sinceTick.restart());
      const double cpuNow = threadCpuMs();
      longestCpuMs = std::max(longestCpuMs, cpuNow - cpuAtTick);
      cpuAtTick = cpuNow;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    sinceTick.start();
    cpuAtTick = threadCpuMs();
    ticker.start();
    application.longestEventNs = 0;
    application.longestEventCpuMs = 0;
    application.eventsOver16Ms = 0;
    application.timing = true;
    chat->send(QStringLiteral("flood"));
    test::waitUntil([&] { return chat->current().status == AiChatStatus::ready; }, std::chrono::seconds(600));
    ticker.stop();
    application.timing = false;
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["chunks_per_s"] = double(kChunks) / seconds;
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["longest_stall_cpu_ms"] = longestCpuMs;
    state.counters["longest_event_ms"] = double(application.longestEventNs) / 1e6;
    state.counters["longest_event_cpu_ms"] = application.longestEventCpuMs;
    state.counters["events_over_16ms"] = application.eventsOver16Ms;
    state.SetLabel(("longest: event " + application.longestEventWhat).toStdString());
  }
}
BENCHMARK(BM_AssistantPaneChunkFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
