#pragma once

// The desktop lifecycle over a real vault and a session manager of fakes, with a desktop that
// records what it is told and a manual clock for the menu's rebuild and the offline limit.

#include "app_state_fixture.h"
#include "core/connection_log_impl.h"
#include "engine/engine_services.h"
#include "fake_session_manager.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/local_share_actions.h"
#include "support/run_task.h"
#include "ui/app/desktop_integration.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/provider_container.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"

#include <coroutine>
#include <utility>
#include <vector>

namespace quorindal::test {

class RecordingDesktop : public DesktopIntegration {
 public:
  QCoro::Task<void> install(DesktopEvents* e) override {
    events = e;
    calls << "install";
    co_return;
  }
  void setPreventClose(bool on) override { preventClose = on; }
  QCoro::Task<void> setTray(QList<DesktopMenuEntry> entries, QString toolTip, bool visible) override {
    trayVisible = visible;
    tray = visible ? entries : QList<DesktopMenuEntry>();
    this->toolTip = toolTip;
    co_return;
  }
  QCoro::Task<void> setDockMenu(QList<DesktopMenuEntry> entries) override {
    dock = entries;
    ++dockSends;
    co_return;
  }
  void showWindow() override { calls << "show"; }
  void hideWindow() override { calls << "hide"; }
  bool trayAvailable() const override { return trayVisible && desktopHasTray; }
  QCoro::Task<void> replyQuit(bool quit) override {
    calls << (quit ? "replyQuit true" : "replyQuit false");
    co_return;
  }
  QCoro::Task<void> quit() override {
    calls << "quit";
    co_return;
  }
  QCoro::Task<void> dispose() override {
    calls << "dispose";
    co_return;
  }

  QStringList trayKinds() const {
    QStringList kinds;
    for (const DesktopMenuEntry& e : tray) kinds << kindName(e.kind);
    return kinds;
  }

  DesktopEvents* events = nullptr;
  bool preventClose = false;
  bool trayVisible = false;
  bool desktopHasTray = true;
  QList<DesktopMenuEntry> tray;
  QList<DesktopMenuEntry> dock;
  QString toolTip;
  int dockSends = 0;
  QStringList calls;
};

// A peer that does not answer the offline announcement. It answers when it goes, as a connection
// that ends does, so that no wait for it stays suspended after the test.
class FakeLocalShare : public LocalShareActions {
 public:
  FakeLocalShare() = default;
  FakeLocalShare(const FakeLocalShare&) = delete;
  FakeLocalShare& operator=(const FakeLocalShare&) = delete;
  ~FakeLocalShare() override {
    for (const std::coroutine_handle<> waiting : std::exchange(unanswered_, {})) waiting.resume();
  }

  QCoro::Task<void> goOffline() override {
    ++offlineCalls;
    if (hang) co_await Unanswered{unanswered_};
  }
  void resumePresence() override { ++presenceBeats; }
  const Notifier<LocalShareInfo>& info() const override { return info_; }
  QString localHostId() const override { return {}; }
  QCoro::Task<void> refresh() override { co_return; }
  QCoro::Task<void> authorize(std::optional<QString>) override { co_return; }
  QCoro::Task<void> revoke() override { co_return; }
  QString authorizedLinePreview(SshKeyItemPtr) const override { return {}; }
  SshKeyItemPtr quorindalKey() const override { return nullptr; }
  QCoro::Task<bool> installMultiplexer() override { co_return false; }
  QString installMultiplexerHint() const override { return {}; }
  bool openRemoteLoginSettings() override { return false; }

  bool hang = false;
  int offlineCalls = 0;
  int presenceBeats = 0;

 private:
  Notifier<LocalShareInfo> info_;
  struct Unanswered {
    std::vector<std::coroutine_handle<>>& waiting;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { waiting.push_back(handle); }
    void await_resume() const noexcept {}
  };
  std::vector<std::coroutine_handle<>> unanswered_;
};

class DesktopHarness {
 public:
  // `integration`: the desktop the lifecycle works on; the recording one when none.
  explicit DesktopHarness(DesktopIntegration* integration = nullptr, QList<ProviderContainer::Override> more = {}) {
    DesktopIntegration* used = integration ? integration : &desktop;
    runTask(log.init());
    engine->vault = vaults.vault.get();
    engine->sessions = &manager;
    engine->connectionLog = &log;
    container = std::make_unique<ProviderContainer>(
        QList<ProviderContainer::Override>{
            ProviderContainer::overrideWithValue(engineProvider, engine),
            ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                                 std::shared_ptr<PreferenceStore>(&prefs, [](auto*) {})),
            ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&vaults.clock, [](auto*) {})),
            ProviderContainer::overrideWithValue(keyBarCodecProvider,
                                                 std::shared_ptr<KeyBarCodec>(new FakeKeyBarCodec)),
            ProviderContainer::overrideWithValue(desktopIntegrationProvider,
                                                 std::shared_ptr<DesktopIntegration>(used, [](auto*) {})),
        } +
        more);
  }
  ~DesktopHarness() { container.reset(); }

  DesktopLifecycle& lifecycle() { return *container->read(desktopLifecycleProvider); }
  void install() { runTask(installDesktopLifecycle(*container)); }
  std::optional<QuitRequest> pending() { return container->read(quitRequestProvider)->value(); }

  std::shared_ptr<FakeTerminalSession> open(const QString& id, ActivePersistence persistence,
                                            std::optional<QString> hostId = std::nullopt) {
    auto session = std::make_shared<PersistenceSession>(id, std::move(hostId), id);
    session->persistenceValue = persistence;
    manager.add(session);
    return session;
  }

  // A fake session whose multiplexer the test chooses.
  class PersistenceSession : public FakeTerminalSession {
   public:
    using FakeTerminalSession::FakeTerminalSession;
    ActivePersistence persistence() const override { return persistenceValue; }
    ActivePersistence persistenceValue = ActivePersistence::tmux;
  };

  VaultHarness vaults;
  ConnectionLogImpl log{vaults.dir.filePath("connection_log.json"), vaults.clock};
  FakePreferenceStore prefs;
  FakeSessionManager manager;
  RecordingDesktop desktop;
  std::shared_ptr<EngineServices> engine = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace quorindal::test
