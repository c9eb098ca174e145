// 100,000 "agent_message_chunk" lines from the scripted agent into an open assistant pane:
// chunks per second from the prompt to the end of the turn, and the longest time the event loop
// did not turn meanwhile (a 1 ms timer's largest gap).
#include "ai/acp_transports.h"
#include "ai/ai_chat.h"
#include "bench_support.h"
#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/scripted_agent.h"
#include "ui/app/ai_providers.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/ai/ai_chat_pane.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quorindal;

namespace {

constexpr int kChunks = 100000;

void BM_AssistantPaneChunkFlood(benchmark::State& state) {
  bench::widgetApplication();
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
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    QElapsedTimer elapsed;
    elapsed.start();
    sinceTick.start();
    ticker.start();
    chat->send(QStringLiteral("flood"));
    test::waitUntil([&] { return chat->current().status == AiChatStatus::ready; }, std::chrono::seconds(600));
    ticker.stop();
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    state.counters["chunks_per_s"] = double(kChunks) / seconds;
    state.counters["longest_stall_ms"] = double(longest);
  }
}
BENCHMARK(BM_AssistantPaneChunkFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
