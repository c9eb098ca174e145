/*
 * Wraps a child widget in two hosts that add no visuals of their own and run background work
 * against the nearest provider scope. Both start on the next turn of the event loop and do nothing
 * if no scope is found then. The first forwards the enabled flag to the remote access actions
 * whenever it changes; the second builds a RemoteMirror and scans on vault changes. Both launch
 * their coroutines without awaiting them, so the wrappers here catch the exceptions.
 */
#include "ui/app/remote_access_host.h"

#include "api/account_service.h"
#include "core/remote_access_actions.h"
#include "ssh/links/local_share_actions.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/device_settings.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/remote_access_providers.h"
#include "ui/app/remote_mirror.h"
#include "vault/vault_repository.h"

#include <QDebug>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {
namespace {

void holdChild(QWidget* host, QWidget* child) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

// A service of the container, or null when it is not there.
template <class T>
T* remoteServiceIn(ProviderContainer* container, const Provider<T>& provider) {
  // A missing container and a provider that throws both come out as null, which lets callers make
  // do with a single check. The pointer returned does not own the service.
  if (!container) return nullptr;
  try {
    return container->read(provider).get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

ProviderContainer* remoteStateOf(const QWidget* widget) {
  const ProviderScope* scope = ProviderScope::nearest(widget);
  return scope ? scope->container() : nullptr;
}

// Taking the shared pointer by value stores it in the coroutine, so the actions object outlives
// the switch even after apply() has returned.
QCoro::Task<void> switchRemoteAccess(std::shared_ptr<RemoteAccessActions> actions, bool on) {
  try {
    QCoro::Task<void> switching = actions->setEnabled(on);
    co_await std::move(switching);
  } catch (const std::exception&) {
    // the listener reports its own state
  }
}

QCoro::Task<void> runScan(RemoteMirror* mirror) {
  try {
    QCoro::Task<void> scanning = mirror->scan();
    co_await std::move(scanning);
  } catch (const std::exception& error) {
    // Nobody awaits this coroutine, so an exception that got past here would be lost; the log line
    // is its only trace.
    qWarning() << "remote mirror scan failed:" << error.what();
  }
}

}  // namespace

RemoteAccessHost::RemoteAccessHost(QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("remote-access-host"));
  holdChild(this, child);
  // After the first frame, while still there.
  QTimer::singleShot(0, this, [this] { start(); });
}

void RemoteAccessHost::start() {
  // The flag is set only once a scope has been found, and it keeps the provider from being
  // followed twice.
  if (started_ || !ProviderScope::nearest(this)) return;
  started_ = true;
  follow(this, remoteAccessEnabledProvider, [this](bool enabled) { apply(enabled); });
}

void RemoteAccessHost::apply(bool enabled) {
  ProviderContainer* state = remoteStateOf(this);
  if (!state) return;
  std::shared_ptr<RemoteAccessActions> actions;
  try {
    actions = state->read(remoteAccessProvider);
  } catch (const std::exception&) {
  }
  // When the provider throws, `actions` stays null and there is nothing to switch.
  if (actions) switchRemoteAccess(std::move(actions), enabled);
}

RemoteMirrorHost::RemoteMirrorHost(QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("remote-mirror-host"));
  holdChild(this, child);
  QTimer::singleShot(0, this, [this] { start(); });
}

RemoteMirrorHost::~RemoteMirrorHost() { life_.end(); }

void RemoteMirrorHost::start() {
  if (started_ || !ProviderScope::nearest(this)) return;
  started_ = true;
  // The services are read at each scan: a new engine brings new ones.
  const auto state = [this] { return remoteStateOf(this); };
  // Each function copies `state`, which holds just the host pointer, so it still works after
  // start() returns. The host owns the mirror that calls these functions.
  RemoteMirrorServices services;
  services.localShare = [state] { return remoteServiceIn(state(), localShareProvider); };
  services.vault = [state] { return remoteServiceIn(state(), vaultProvider); };
  services.sessions = [state] { return remoteServiceIn(state(), sessionManagerProvider); };
  services.deviceSettings = [state] { return remoteServiceIn(state(), deviceSettingsProvider); };
  services.nav = [state] { return remoteServiceIn(state(), navProvider); };
  services.notifications = [state] { return remoteServiceIn(state(), notificationsProvider); };
  services.deviceId = [state]() -> std::optional<QString> {
    AccountService* account = remoteServiceIn(state(), accountProvider);
    return account ? account->deviceId() : std::nullopt;
  };
  // The clock is looked up once, unlike the other services. The system clock stands in when there
  // is none, because the mirror dereferences this pointer without a check.
  services.clock = remoteServiceIn(remoteStateOf(this), clockProvider);
  if (!services.clock) services.clock = &Clock::system();
  mirror_ = std::make_unique<RemoteMirror>(std::move(services));
  // Both triggers are needed: the revision reports changed vault content, while the status reports
  // an unlock, before which a scan returns without opening anything.
  follow(this, vaultRevisionProvider, [this](qint64) { scan(); });
  follow(this, vaultStatusProvider, [this](VaultStatus) { scan(); });
}

void RemoteMirrorHost::scan() {
  // Triggers arriving in quick succession are harmless, as the mirror ignores a scan while it is
  // busy opening sessions.
  if (mirror_) runScan(mirror_.get());
}

}  // namespace quorindal
