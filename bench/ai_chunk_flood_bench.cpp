// 100,000 "agent_message_chunk" lines from the scripted agent into an open assistant pane:
// chunks per second from the prompt to the end of the turn, and how much later the pane showed
// the whole answer; until then, the longest single event the event
// loop handled meanwhile (how long the window could not repaint or take a key), and a 1 ms
// timer's largest gap (Qt runs timers after other pending work, so a busy loop delays them
// without any one step being long). QUORINDAL_FLOOD_TRACE=1 also prints what the loop handled
// in the longest gap and over the whole flood, event by event, in processor time.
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
#include "ui/screens/ai/ai_stream_text.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

using namespace quorindal;

namespace {

constexpr int kChunks = 100000;

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One event handled straight from the event loop: what it was, and its processor time.
struct HandledEvent {
  QString what;
  double cpuMs = 0;
};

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
    const char* receiverParent = receiver->parent() ? receiver->parent()->metaObject()->className() : "-";
    QElapsedTimer handling;
    handling.start();
    const double cpuBefore = threadCpuMs();
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    const double cpuMs = threadCpuMs() - cpuBefore;
    longestEventNs = std::max(longestEventNs, handling.nsecsElapsed());
    if (cpuMs > 16) ++eventsOver16Ms;
    const auto what = [&] {
      return QStringLiteral("%1 to %2 in %3")
          .arg(int(eventType))
          .arg(QString::fromLatin1(receiverClass))
          .arg(QString::fromLatin1(receiverParent));
    };
    if (cpuMs > longestEventCpuMs) {
      longestEventCpuMs = cpuMs;
      longestEventWhat = what();
    }
    if (tracing) {
      sinceTick.push_back({what(), cpuMs});
      auto& [count, total] = wholeFlood[what()];
      ++count;
      total += cpuMs;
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
  // With tracing: the events since the timer's last tick, and the count and processor time of
  // each kind over the whole flood.
  bool tracing = false;
  std::vector<HandledEvent> sinceTick;
  std::map<QString, std::pair<int, double>> wholeFlood;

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
    std::vector<HandledEvent> longestGapEvents;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, sinceTick.restart());
      const double cpuNow = threadCpuMs();
      if (cpuNow - cpuAtTick > longestCpuMs) {
        longestCpuMs = cpuNow - cpuAtTick;
        longestGapEvents = application.sinceTick;
      }
      application.sinceTick.clear();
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
    application.tracing = qEnvironmentVariableIsSet("QUORINDAL_FLOOD_TRACE");
    application.sinceTick.clear();
    application.wholeFlood.clear();
    application.timing = true;
    chat->send(QStringLiteral("flood"));
    test::waitUntil([&] { return chat->current().status == AiChatStatus::ready; }, std::chrono::seconds(600));
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    // The pane lays out a bounded amount of text per turn: the stalls are timed until it shows
    // the whole answer.
    const auto shown = [&] {
      const QList<AiStreamText*> texts = pane->findChildren<AiStreamText*>();
      return std::all_of(texts.begin(), texts.end(), [](const AiStreamText* text) { return text->caughtUp(); });
    };
    test::waitUntil(shown, std::chrono::seconds(600));
    const double shownSeconds = double(elapsed.nsecsElapsed()) / 1e9;
    ticker.stop();
    application.timing = false;
    state.SetIterationTime(seconds);
    state.counters["chunks_per_s"] = double(kChunks) / seconds;
    state.counters["shown_after_end_ms"] = (shownSeconds - seconds) * 1e3;
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["longest_stall_cpu_ms"] = longestCpuMs;
    state.counters["longest_event_ms"] = double(application.longestEventNs) / 1e6;
    state.counters["longest_event_cpu_ms"] = application.longestEventCpuMs;
    state.counters["events_over_16ms"] = application.eventsOver16Ms;
    state.SetLabel(("longest: event " + application.longestEventWhat).toStdString());
    if (application.tracing) {
      double handled = 0;
      std::printf("longest gap, %.2f ms of processor time:\n", longestCpuMs);
      for (const HandledEvent& event : longestGapEvents) {
        handled += event.cpuMs;
        std::printf("  %7.3f ms  %s\n", event.cpuMs, qPrintable(event.what));
      }
      std::printf("  %7.3f ms  outside any event\n", longestCpuMs - handled);
      std::printf("whole flood (count, processor ms):\n");
      for (const auto& [what, figures] : application.wholeFlood)
        std::printf("  %8d %10.1f  %s\n", figures.first, figures.second, qPrintable(what));
      application.tracing = false;
    }
  }
}
BENCHMARK(BM_AssistantPaneChunkFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
