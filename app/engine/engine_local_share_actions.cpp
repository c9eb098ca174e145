/*
 * Hands the screens' sharing calls to the publisher and keeps a copy of its info in a notifier
 * they can watch. Opening the login settings is the exception: it never reaches the publisher and
 * works on the clipboard instead.
 */
#include "engine/engine_local_share_actions.h"

#include "ssh/links/vault_local_host_publisher.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorindal {

// The && enables the service only after the install has succeeded.
const QString EngineLocalShareActions::kSshServerCommand =
    QStringLiteral("sudo apt install openssh-server && sudo systemctl enable --now ssh");

EngineLocalShareActions::EngineLocalShareActions(VaultLocalHostPublisher& publisher)
    : publisher_(publisher), info_(publisher.info()) {
  // The constructor already seeded info_, so readers have a value before the first signal. Passing
  // this as context ends the connection when this object is destroyed.
  connect(&publisher_, &LocalHostPublisher::changed, this, [this] { info_.set(publisher_.info()); });
}

QCoro::Task<void> EngineLocalShareActions::goOffline() { return publisher_.goOffline(); }

void EngineLocalShareActions::resumePresence() { publisher_.resumePresence(); }

QString EngineLocalShareActions::localHostId() const { return publisher_.localHostId(); }

QCoro::Task<void> EngineLocalShareActions::refresh() { return publisher_.refresh(); }

QCoro::Task<void> EngineLocalShareActions::authorize(std::optional<QString> keyId) {
  return publisher_.authorize(std::move(keyId));
}

QCoro::Task<void> EngineLocalShareActions::revoke() { return publisher_.revoke(); }

QString EngineLocalShareActions::authorizedLinePreview(SshKeyItemPtr key) const {
  return publisher_.authorizedLinePreview(key);
}

SshKeyItemPtr EngineLocalShareActions::quorindalKey() const { return publisher_.quorindalKey(); }

QCoro::Task<bool> EngineLocalShareActions::installMultiplexer() { return publisher_.installMultiplexer(); }

QString EngineLocalShareActions::installMultiplexerHint() const {
  return VaultLocalHostPublisher::installMultiplexerHint();
}

bool EngineLocalShareActions::openRemoteLoginSettings() {
  // No settings pane starts the SSH server on this system: the user gets the command instead.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The clipboard needs a QGuiApplication; under a plain QCoreApplication, or none, the cast
    // gives null and the copy is skipped.
    QGuiApplication::clipboard()->setText(kSshServerCommand);
  }
  return false;
}

}  // namespace quorindal
