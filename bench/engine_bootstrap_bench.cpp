// The engine's start on a device that already holds a vault of 10,000 records and a full
// connection log: every service created in order, the vault loaded and left locked.

#include "core/connection_log_impl.h"
#include "core/engine.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/vault_items.h"
#include "vault/vault_repository.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>

using namespace quorindal;

namespace {

constexpr int kRecords = 10000;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "engine_bootstrap_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

template <class T>
QCoro::Task<void> driveInto(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error, bool& done,
                            QEventLoop& loop) {
  try {
    result.emplace(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
  done = true;
  loop.quit();
}

template <class T>
T run(QCoro::Task<T> task) {
  application();
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto driver = driveInto(std::move(task), result, error, done, loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

QCoro::Task<bool> prepare(QString folder) {
  // The vault and the log of an earlier run; the quick-unlock store is never reached.
  class NoQuickUnlock : public QuickUnlockStore {
   public:
    QCoro::Task<void> enable(QByteArray, QuickUnlockMode) override { co_return; }
    QCoro::Task<void> disable() override { co_return; }
    QCoro::Task<QuickUnlockMode> storedMode() override { co_return QuickUnlockMode::off; }
    QCoro::Task<bool> isEnabled() override { co_return false; }
    QCoro::Task<std::optional<QByteArray>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QByteArray>> readWithoutPrompt() override { co_return std::nullopt; }
    QCoro::Task<QuickUnlockInfo> info() override {
      co_return QuickUnlockInfo(false, QuickUnlockKind::none, false, QuickUnlockMode::off);
    }
  } quickUnlock;
  FileVaultStore store(folder);
  LocalVault vault("bench", quickUnlock, "unlock", store, Clock::system());
  QCoro::Task<void> loading = vault.init();
  co_await std::move(loading);
  QCoro::Task<QString> creating = vault.create(QStringLiteral("bench password"));
  co_await std::move(creating);
  QList<VaultItemPtr> hosts;
  for (int n = 0; n < kRecords; ++n) {
    hosts.append(std::make_shared<const HostItem>(
        vault.newId(), Timestamp::now(),
        HostItem::Fields{.label = QStringLiteral("server-%1.prod.example.com").arg(n),
                         .address = QStringLiteral("10.%1.%2.%3").arg(n / 65536).arg((n / 256) % 256).arg(n % 256),
                         .username = QStringLiteral("deploy")}));
  }
  QCoro::Task<void> storing = vault.putAll(hosts);
  co_await std::move(storing);
  ConnectionLogImpl log(folder + QStringLiteral("/connection_log.json"), Clock::system());
  QCoro::Task<void> opening = log.init();
  co_await std::move(opening);
  for (int n = 0; n < ConnectionLogImpl::kMaxEntries; ++n) {
    log.add({.endpoint = QStringLiteral("deploy@10.0.0.%1:22").arg(n % 250),
             .event = QStringLiteral("connected"),
             .hostId = hosts[n]->id(),
             .detail = QStringLiteral("tmux")});
  }
  QCoro::Task<bool> flushing = log.flush();
  co_return co_await std::move(flushing);
}

void BM_BootstrapWithTenThousandRecords(benchmark::State& state) {
  application();
  QTemporaryDir data;
  if (!run(prepare(data.path() + QStringLiteral("/quorindal")))) {
    state.SkipWithError("the connection log could not be written");
    return;
  }
  for (auto _ : state) {
    EnginePlatform platform;
    platform.dataFolder = data.path();
    std::unique_ptr<Engine> engine = run(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
    if (engine->vault().status().value() != VaultStatus::locked) state.SkipWithError("the vault did not load");
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_BootstrapWithTenThousandRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
