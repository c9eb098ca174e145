#pragma once

// What the application asks of the service that shares this computer with the user's other
// devices, where the engine has one: its sharing state, who may log in, the local multiplexer,
// going offline before the application ends, and a presence beat when it comes back to the
// foreground.

#include "core/notifier.h"
#include "ssh/links/local_share_info.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

class LocalShareActions {
 public:
  virtual ~LocalShareActions() = default;

  // Stops the presence heartbeat and publishes one last presence record marked offline.
  virtual QCoro::Task<void> goOffline() = 0;
  // When this computer is published: a presence beat at once, and the heartbeat again.
  virtual void resumePresence() = 0;

  virtual const Notifier<LocalShareInfo>& info() const = 0;
  virtual QString localHostId() const = 0;
  virtual QCoro::Task<void> refresh() = 0;
  // With a key id: that vault key's line; without: the account's devices. VaultException
  // "locked", "local_sshd_unavailable", "local_write_denied"; InvalidArgumentError "unknown
  // key", "not an authorized_keys line".
  virtual QCoro::Task<void> authorize(std::optional<QString> keyId) = 0;
  virtual QCoro::Task<void> revoke() = 0;
  // The line `key` would get; this device's own line without a key.
  virtual QString authorizedLinePreview(SshKeyItemPtr key) const = 0;
  // This device's own key; null while the vault is locked.
  virtual SshKeyItemPtr quorindalKey() const = 0;
  // True when a multiplexer is found after looking again.
  virtual QCoro::Task<bool> installMultiplexer() = 0;
  virtual QString installMultiplexerHint() const = 0;
  // No settings pane opens the SSH server here: copies the command that installs and starts
  // it, and answers false.
  virtual bool openRemoteLoginSettings() = 0;
};

}  // namespace quorindal
