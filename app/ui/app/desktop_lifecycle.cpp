/*
 * Decides what the desktop's events mean for the application and keeps the tray and dock menus up
 * to date. install hooks up the integration and then follows the providers whose values the menus
 * show; their changes restart one timer, which ends in rebuildMenus. Menu clicks go through
 * carryOut. Closing and quitting go through requestQuit, which either confirms at once or
 * publishes a QuitRequest that confirmQuit or cancelQuit later settles. Coroutines here hold a
 * LifetimeGuard where they go on using the object after a wait.
 */
#include "ui/app/desktop_lifecycle.h"

#include "api/account_service.h"
#include "core/after_first_frame.h"
#include "core/clock.h"
#include "core/ignoring_failure.h"
#include "core/parc_section.h"
#include "core/task_within.h"
#include "engine/engine_services.h"
#include "l10n/app_localizations.h"
#include "ssh/links/local_share_actions.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/desktop_settings.h"
#include "ui/app/editor_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/preference_store.h"
#include "ui/app/providers.h"
#include "ui/integration/method_channel.h"
#include "vault/vault_repository.h"

#include <QCoreApplication>
#include <QWidget>

namespace quorindal {

namespace {

const QString kToolTip = QStringLiteral("Quorindal");

// One task in flight that nobody awaits; its failures are dropped.
void runDetached(QCoro::Task<void> task) { ignoringFailure(std::move(task)); }

// Turns a provider that throws into a null pointer, so that callers can go on with a default when
// a part of the application is not available.
template <class T>
std::shared_ptr<T> tryRead(ProviderContainer& container, const Provider<T>& provider) {
  try {
    return container.read(provider);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

// One followed provider. The context object is the receiver of the notifier's signal, so deleting
// it ends that connection, and held keeps the followed value alive meanwhile. The destructor's
// body runs before the members go, so the connection is cut before the value is released.
struct DesktopLifecycle::Subscription {
  ~Subscription() {
    QObject::disconnect(invalidated);
    delete context;
  }
  QObject* context = nullptr;
  QMetaObject::Connection invalidated;
  std::shared_ptr<void> held;
};

DesktopLifecycle::DesktopLifecycle(ProviderContainer& container, DesktopIntegration& integration)
    : container_(container), integration_(integration) {}

DesktopLifecycle::~DesktopLifecycle() {
  // Before the rest, so that a rebuild or menu action still suspended sees its guard gone when it
  // resumes.
  life_.end();
  if (rebuildTimer_) rebuildTimer_->cancel();
  subscriptions_.clear();
}

// Follows a provider on two levels: the invalidated event says that the value itself was replaced,
// and the value's notifier says that its content changed. Both lead to onChange. The provider is
// kept by reference and has to outlive the subscription.
template <class T>
void DesktopLifecycle::subscribe(const Provider<T>& provider, std::function<const NotifierSignals&(T&)> notifier,
                                 std::function<void()> onChange) {
  auto subscription = std::make_shared<Subscription>();
  std::weak_ptr<Subscription> weak = subscription;
  // Reads the provider again after each rebuild, and follows the new value's notifier.
  auto attach = std::make_shared<std::function<void()>>();
  *attach = [this, weak, &provider, notifier, onChange] {
    // A weak pointer, because the invalidated connection keeps this function. A shared one would
    // keep the subscription alive through its own connection, and clearing subscriptions_ would
    // not end it.
    const std::shared_ptr<Subscription> held = weak.lock();
    if (!held) return;
    // Drops the connection to the former value's notifier, so that one change does not call
    // onChange twice.
    delete held->context;
    held->context = new QObject;
    std::shared_ptr<T> value = tryRead(container_, provider);
    held->held = value;
    if (value) QObject::connect(&notifier(*value), &NotifierSignals::changed, held->context, onChange);
  };
  // Attaches to the new value first and then reports a change, since a replaced value may differ
  // without its notifier ever having signalled.
  subscription->invalidated =
      connect(&container_.eventsOf(provider), &ProviderEvents::invalidated, this, [attach, onChange] {
        (*attach)();
        onChange();
      });
  subscriptions_ << subscription;
  (*attach)();
}

QCoro::Task<void> DesktopLifecycle::install() {
  if (installed_) co_return;
  const LifetimeGuard guard = life_.guard();
  // Set before the first wait, so that a second call made meanwhile returns at once.
  installed_ = true;
  QCoro::Task<void> installing = integration_.install(this);
  co_await std::move(installing);
  if (guard.gone()) co_return;
  // Applied before the menus, so that the close setting does not wait for the first frame.
  applySettings();
  if (holdingUntilFirstFrame()) {
    // The tray's and the dock's menus are on no first screen: made once it is painted (the tray's
    // icon drawn, the editor library looked for), they show a moment after the window does.
    afterFirstFrame(this, [this] {
      // The lifecycle may have been disposed before the frame was painted.
      if (!installed_) return;
      followWhatTheMenusShow();
      runDetached(rebuildMenus());
    });
    co_return;
  }
  followWhatTheMenusShow();
  QCoro::Task<void> rebuilding = rebuildMenus();
  co_await std::move(rebuilding);
}

// Subscribes to each source of the menus' content. Most changes only schedule a rebuild; a change
// of the desktop settings also goes to the integration at once.
void DesktopLifecycle::followWhatTheMenusShow() {
  const auto rebuild = [this] { scheduleRebuild(); };
  subscribe<DesktopSettingsController>(
      desktopSettingsProvider, [](DesktopSettingsController& c) -> const NotifierSignals& { return c.state(); },
      [this] {
        applySettings();
        scheduleRebuild();
      });
  subscribe<Notifier<TerminalSessions>>(
      sessionsProvider, [](Notifier<TerminalSessions>& n) -> const NotifierSignals& { return n; }, rebuild);
  subscribe<EditorSessions>(
      editorSessionsProvider, [](EditorSessions& n) -> const NotifierSignals& { return n; }, rebuild);
  // The starting point for the comparison below: a vault revision that leaves this text the same
  // causes no rebuild.
  hostsSeen_ = hostsNow();
  subscribe<Notifier<qint64>>(
      vaultRevisionProvider, [](Notifier<qint64>& n) -> const NotifierSignals& { return n; },
      [this] {
        QString hosts = hostsNow();
        if (hosts == hostsSeen_) return;
        hostsSeen_ = std::move(hosts);
        scheduleRebuild();
      });
  subscribe<Notifier<VaultStatus>>(
      vaultStatusProvider, [](Notifier<VaultStatus>& n) -> const NotifierSignals& { return n; }, rebuild);
  // The menus' language: the settings' choice, else the platform's. A theme change does not
  // reach this notifier.
  subscribe<Notifier<const AppLocalizations*>>(
      localizationsProvider, [](Notifier<const AppLocalizations*>& n) -> const NotifierSignals& { return n; }, rebuild);
}

// Condenses the hosts into one text that can be compared. Each host gives id, label, user name,
// address and last connection, separated by line breaks, and hosts are separated by tabs. A host
// h1 labelled web, without a user name and never connected, gives h1, web, an empty part, its
// address and an empty part. A new connection changes the text through its time. A locked vault or
// a failed read gives an empty text.
QString DesktopLifecycle::hostsNow() {
  QStringList seen;
  try {
    const std::shared_ptr<VaultRepository> vault = container_.read(vaultProvider);
    if (vault->status().value() != VaultStatus::unlocked) return {};
    for (const HostItemPtr& host : vault->allOf<HostItem>()) {
      const std::optional<Timestamp> used = host->lastConnectedAt();
      seen << host->id() + QLatin1Char('\n') + host->label() + QLatin1Char('\n') +
                  host->username().value_or(QString()) + QLatin1Char('\n') + host->address() + QLatin1Char('\n') +
                  (used ? used->toIso() : QString());
    }
  } catch (const std::exception&) {
    return {};
  }
  return seen.join(QLatin1Char('\t'));
}

void DesktopLifecycle::applySettings() {
  const std::shared_ptr<DesktopSettingsController> settings = tryRead(container_, desktopSettingsProvider);
  // Without settings, closing counts as hiding, the same default that onCloseRequested uses.
  integration_.setPreventClose(settings ? settings->state().value().closeHidesWindow : true);
}

// Restarts the delay at each call, so a burst of changes leads to one rebuild, kRebuildDelay after
// the last of them.
void DesktopLifecycle::scheduleRebuild() {
  if (rebuildTimer_) rebuildTimer_->cancel();
  const std::shared_ptr<Clock> clock = container_.read(clockProvider);
  const LifetimeGuard guard = life_.guard();
  rebuildTimer_ = clock->schedule(kRebuildDelay, [this, guard] {
    if (guard.gone()) return;
    runDetached(rebuildMenus());
  });
}

// Collects sessions, editors and hosts and sends two menus to the integration, first the tray's
// and then the dock's. Whatever cannot be read counts as empty, and a locked vault gives no hosts,
// so the menus can be built at any time. Failures of the integration reach the awaiting caller.
QCoro::Task<void> DesktopLifecycle::rebuildMenus() {
  if (!installed_) co_return;
  const LifetimeGuard guard = life_.guard();
  ++rebuilds_;
  const std::shared_ptr<Notifier<const AppLocalizations*>> language = tryRead(container_, localizationsProvider);
  // Falls back to the platform's language both when the provider cannot be read and when it holds
  // a null pointer.
  const AppLocalizations& texts = language && language->value() ? *language->value() : AppLocalizations::ofPlatform();
  const DesktopMenuLabels labels = DesktopMenuLabels::of(texts);

  const std::shared_ptr<Notifier<TerminalSessions>> open = tryRead(container_, sessionsProvider);
  const TerminalSessions sessions = open ? open->value() : TerminalSessions{};
  QList<DesktopEditorRef> editors;
  if (const std::shared_ptr<EditorSessions> editorList = tryRead(container_, editorSessionsProvider)) {
    for (const EditorSessionPtr& editor : editorList->value()) {
      editors << DesktopEditorRef{editor->id(), editor->title(), editor->hostTitle()};
    }
  }
  const std::shared_ptr<bool> localSupported = tryRead(container_, localTerminalSupportedProvider);

  QList<HostItemPtr> hosts;
  try {
    const std::shared_ptr<VaultRepository> vault = container_.read(vaultProvider);
    if (vault->status().value() == VaultStatus::unlocked) hosts = vault->allOf<HostItem>();
  } catch (const std::exception&) {
    hosts.clear();
  }

  // The two menus come from the same data and differ only in the last argument, true for the tray
  // and false for the dock.
  const QList<DesktopMenuEntry> tray =
      buildDesktopMenu(editors, hosts, labels, localSupported && *localSupported, sessions, true);
  const QList<DesktopMenuEntry> dock =
      buildDesktopMenu(editors, hosts, labels, localSupported && *localSupported, sessions, false);
  const std::shared_ptr<DesktopSettingsController> settings = tryRead(container_, desktopSettingsProvider);
  // The tray icon is shown unless the settings can be read and turn it off.
  const bool showTray = settings ? settings->state().value().showTrayIcon : true;
  QCoro::Task<void> traying = integration_.setTray(tray, kToolTip, showTray);
  co_await std::move(traying);
  // The lifecycle may be gone after the wait, and integration_ is one of its members.
  if (guard.gone()) co_return;
  QCoro::Task<void> docking = integration_.setDockMenu(dock);
  co_await std::move(docking);
}

QCoro::Task<void> DesktopLifecycle::dispose() {
  const LifetimeGuard guard = life_.guard();
  if (rebuildTimer_) rebuildTimer_->cancel();
  rebuildTimer_.reset();
  // The timer and the subscriptions go before the wait below, so that no change can schedule
  // another rebuild during it.
  subscriptions_.clear();
  if (installed_) {
    QCoro::Task<void> disposing = integration_.dispose();
    co_await std::move(disposing);
  }
  // The object can be deleted while the integration is being disposed, so installed_ is only
  // written if it still exists.
  if (guard.gone()) co_return;
  installed_ = false;
}

void DesktopLifecycle::onMenuKey(const QString& key) { runDetached(carryOut(key)); }

// Carries out a menu key, which is either a word such as "quit" or a prefix and an id. The split
// is at the first colon, so "host:a:b" gives the prefix host and the id a:b. The key is taken by
// value because the coroutine can outlast the caller's string.
QCoro::Task<void> DesktopLifecycle::carryOut(QString key) {
  const LifetimeGuard guard = life_.guard();
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  const QString prefix = colon < 0 ? key : key.left(colon);
  const QString rest = colon < 0 ? QString() : key.mid(colon + 1);
  const std::shared_ptr<NavController> nav = tryRead(container_, navProvider);
  if (key == QLatin1String("show")) {
    integration_.showWindow();
  } else if (key == QLatin1String("quit")) {
    QCoro::Task<void> quitting = requestQuit(false);
    co_await std::move(quitting);
  } else if (key == QLatin1String("newConnection")) {
    if (nav) nav->openParc(ParcSection::hosts);
    integration_.showWindow();
  } else if (key == QLatin1String("newLocalTerminal")) {
    // The window comes up before the terminal is opened, whereas a host's window is shown after
    // the attempt to connect.
    integration_.showWindow();
    const std::shared_ptr<SessionManager> manager = tryRead(container_, sessionManagerProvider);
    if (!manager || !manager->localTerminalSupported()) co_return;
    try {
      QCoro::Task<std::shared_ptr<LocalTerminalSession>> opening = manager->openLocalTerminal();
      const std::shared_ptr<LocalTerminalSession> session = co_await std::move(opening);
      // The wait can outlast the lifecycle. The manager and nav are held by shared pointers in
      // this coroutine, but the members are not.
      if (guard.gone()) co_return;
      if (nav && session) nav->openSession(session->id());
    } catch (const std::exception&) {
      // The session reports its own failure; the window is shown either way.
    }
  } else if (prefix == QLatin1String("session") && colon >= 0) {
    if (nav) nav->openSession(rest);
    integration_.showWindow();
  } else if (prefix == QLatin1String("editor") && colon >= 0) {
    // The rail's Editor entry comes back to the session shown last.
    if (const std::shared_ptr<EditorSessions> editors = tryRead(container_, editorSessionsProvider)) {
      // Done before openEditor, so that the last shown session is already this one when the
      // navigation changes.
      editors->setLastId(rest);
    }
    if (nav) nav->openEditor(rest);
    integration_.showWindow();
  } else if (prefix == QLatin1String("host") && colon >= 0) {
    const std::shared_ptr<SessionManager> manager = tryRead(container_, sessionManagerProvider);
    if (manager) {
      try {
        QCoro::Task<TerminalSessionPtr> opening = manager->openHost(rest);
        const TerminalSessionPtr session = co_await std::move(opening);
        if (guard.gone()) co_return;
        if (nav && session) nav->openSession(session->id());
      } catch (const std::exception&) {
        // The session reports its own failure; the window is shown either way.
      }
    }
    // Needed after the catch too: an opening that failed may also have outlasted the object.
    if (guard.gone()) co_return;
    integration_.showWindow();
  } else if (colon >= 0) {
    integration_.showWindow();
  }
}

void DesktopLifecycle::onReopen() { integration_.showWindow(); }

// True marks a quit the system asked for, which is owed an answer through replyQuit.
void DesktopLifecycle::onQuitRequested() { runDetached(requestQuit(true)); }

void DesktopLifecycle::onCloseRequested() {
  const std::shared_ptr<DesktopSettingsController> settings = tryRead(container_, desktopSettingsProvider);
  // Hidden without a tray icon, the window could only come back through another launch.
  const bool hides = !settings || settings->state().value().closeHidesWindow;
  if (hides && integration_.trayAvailable()) {
    integration_.hideWindow();
    return;
  }
  runDetached(requestQuit(false));
}

// Counts what quitting would lose: unsaved editor files, and sessions that are neither persistent
// nor closed. With none of either it confirms at once; otherwise it shows the window and publishes
// the counts. For example, 2 unsaved files and 3 sessions, of which one is persistent and one
// closed, give a request with 2 and 1.
QCoro::Task<void> DesktopLifecycle::requestQuit(bool fromSystem) {
  if (quitting_) co_return;
  const int unsavedFiles = unsavedEditorFiles(container_);
  int unprotected = 0;
  if (const std::shared_ptr<Notifier<TerminalSessions>> open = tryRead(container_, sessionsProvider)) {
    for (const TerminalSessionPtr& session : open->value()) {
      if (session && !session->isPersistent() && session->state() != LinkState::closed) ++unprotected;
    }
  }
  if (unsavedFiles == 0 && unprotected == 0) {
    QCoro::Task<void> confirming = confirmQuit(fromSystem);
    co_await std::move(confirming);
    co_return;
  }
  const std::shared_ptr<QuitRequestNotifier> pending = container_.read(quitRequestProvider);
  // A system quit while another quit's dialog is open waits for that dialog's answer.
  if (pending->value() && fromSystem && !pending->value()->fromSystem) {
    // Remembered so that confirmQuit or cancelQuit, called for the earlier request, also answers
    // the system.
    systemWaiting_ = true;
    co_return;
  }
  integration_.showWindow();
  pending->set(QuitRequest{unsavedFiles, unprotected, fromSystem});
}

// Goes through with the quit: clears the pending request, announces this computer as offline, then
// answers the system, ends the application, or both. A system quit gets only the reply; one from
// the application calls quit, after a reply if the system was waiting as well.
QCoro::Task<void> DesktopLifecycle::confirmQuit(bool fromSystem) {
  if (quitting_) co_return;
  // Set before the first wait, so that further requests and confirmations return at once while the
  // quit is under way.
  quitting_ = true;
  // Read before the flag is cleared on the next line.
  const bool answerSystem = fromSystem || systemWaiting_;
  systemWaiting_ = false;
  if (const std::shared_ptr<QuitRequestNotifier> pending = tryRead(container_, quitRequestProvider)) {
    pending->set(std::nullopt);
  }
  QCoro::Task<void> announcing = announceOffline();
  co_await std::move(announcing);
  if (answerSystem) {
    QCoro::Task<void> replying = integration_.replyQuit(true);
    co_await std::move(replying);
  }
  if (!fromSystem) {
    QCoro::Task<void> ending = integration_.quit();
    co_await std::move(ending);
  }
}

// Drops the pending request and leaves quitting_ alone, so a later quit can be asked for again.
// The system is told no only if it asked, either by this request or while another one was open.
void DesktopLifecycle::cancelQuit(bool fromSystem) {
  const bool answerSystem = fromSystem || systemWaiting_;
  systemWaiting_ = false;
  if (const std::shared_ptr<QuitRequestNotifier> pending = tryRead(container_, quitRequestProvider)) {
    pending->set(std::nullopt);
  }
  if (answerSystem) runDetached(integration_.replyQuit(false));
}

namespace {

// This computer offline, then the last sync; both within one limit, so that a call that never
// answers cannot keep the application from ending.
QCoro::Task<void> goOfflineAndSync(LocalShareActions* share, AccountService* account) {
  // Awaited to its end before the sync starts; both share the caller's single time limit.
  QCoro::Task<void> offline = share->goOffline();
  co_await std::move(offline);
  if (account) {
    QCoro::Task<void> syncing = account->syncNow();
    co_await std::move(syncing);
  }
}

}  // namespace

QCoro::Task<void> DesktopLifecycle::announceOffline() {
  const std::shared_ptr<EngineServices> bundle = tryRead(container_, engineProvider);
  // Without an engine or its local share there is nothing to announce, and the quit goes on
  // without a wait.
  if (!bundle || !bundle->localShare) co_return;
  const std::shared_ptr<Clock> clock = container_.read(clockProvider);
  try {
    QCoro::Task<bool> bounded =
        completesWithin(*clock, ignoringFailure(goOfflineAndSync(bundle->localShare, bundle->account)), kOfflineLimit);
    // The result is not looked at: finished or out of time, the quit goes on.
    co_await std::move(bounded);
  } catch (...) {
    // Quitting never waits on the network: offline is announced at best.
  }
}

const Provider<QuitRequestNotifier> quitRequestProvider("quitRequestProvider", [](ProviderRef&) {
  return std::make_shared<QuitRequestNotifier>();
});

const Provider<DesktopIntegration> desktopIntegrationProvider("desktopIntegrationProvider", [](ProviderRef& ref) {
  const std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
  const std::shared_ptr<QWidget> window = ref.watch(mainWindowProvider);
  auto* integration =
      new RealDesktopIntegration(window.get(), *store, desktopChannel().app(), [] { QCoreApplication::exit(0); });
  // The integration keeps a plain reference to the store, so the deleter holds the store and the
  // window until it is deleted.
  return std::shared_ptr<DesktopIntegration>(integration, [store, window](DesktopIntegration* made) { delete made; });
});

const Provider<DesktopLifecycle> desktopLifecycleProvider("desktopLifecycleProvider", [](ProviderRef& ref) {
  const std::shared_ptr<DesktopIntegration> integration = ref.watch(desktopIntegrationProvider);
  auto* lifecycle = new DesktopLifecycle(ref.container(), *integration);
  // Starts the disposal without waiting for it; the guard in dispose covers a deletion that comes
  // before it has finished.
  ref.onDispose([lifecycle] { runDetached(lifecycle->dispose()); });
  // The lifecycle refers to the integration by reference, so the deleter keeps the integration
  // alive until the lifecycle is gone.
  return std::shared_ptr<DesktopLifecycle>(lifecycle, [integration](DesktopLifecycle* made) { delete made; });
});

// Gives a null window by default; the integration then skips the steps that need one, and the tray
// and channel still work.
const Provider<QWidget> mainWindowProvider("mainWindowProvider",
                                           [](ProviderRef&) { return std::shared_ptr<QWidget>(); });

QCoro::Task<void> installDesktopLifecycle(ProviderContainer& container) {
  // The shared pointer stays in this coroutine, so the lifecycle lives at least until its
  // installation has ended.
  const std::shared_ptr<DesktopLifecycle> lifecycle = container.read(desktopLifecycleProvider);
  QCoro::Task<void> installing = lifecycle->install();
  co_await std::move(installing);
}

}  // namespace quorindal
