#pragma once

// Sharing this computer as the screens see it: a share service of the tests' own whose state the
// test sets and which records what it is asked (and fails where told), a remote-access service
// alike, and the shell's state with a signed-in account that holds them.

#include "core/invalid_argument_error.h"
#include "ssh/links/local_share_actions.h"
#include "support/fake_remote_access.h"
#include "ui/shell/handoff_state.h"
#include "ui/shell/shell_window.h"
#include "vault/vault_exception.h"

namespace quorindal::test {

class LocalShareDouble : public LocalShareActions {
 public:
  QCoro::Task<void> goOffline() override { co_return; }
  void resumePresence() override {}
  const Notifier<LocalShareInfo>& info() const override { return infoValue; }
  QString localHostId() const override { return hostId; }
  QCoro::Task<void> refresh() override {
    calls << "refresh";
    co_return;
  }
  QCoro::Task<void> authorize(std::optional<QString> keyId) override {
    calls << "authorize " + keyId.value_or("devices");
    if (authorizeFails == "argument") throw InvalidArgumentError("line", "not an authorized_keys line");
    if (authorizeFails) throw VaultException(*authorizeFails);
    co_return;
  }
  QCoro::Task<void> revoke() override {
    calls << "revoke";
    if (revokeFails) throw VaultException(*revokeFails);
    co_return;
  }
  QString authorizedLinePreview(SshKeyItemPtr key) const override {
    return previewOptions + " " + (key ? key->label() : QString("no key")) + " @quorindal";
  }
  SshKeyItemPtr quorindalKey() const override { return ownKey; }
  QCoro::Task<bool> installMultiplexer() override { co_return false; }
  QString installMultiplexerHint() const override { return "sudo apt install tmux"; }
  bool openRemoteLoginSettings() override {
    calls << "openRemoteLoginSettings";
    return false;
  }

  void setState(LocalShareState state, const QString& hostname = "atelier") {
    LocalShareInfo info = infoValue.value();
    info.state = state;
    info.hostname = hostname;
    info.multiplexer = ActivePersistence::tmux;
    infoValue.set(info);
  }

  Notifier<LocalShareInfo> infoValue;
  QString hostId = "h-here";
  QString previewOptions = "restrict,pty";
  SshKeyItemPtr ownKey;
  std::optional<QString> authorizeFails;  // a vault code, or "argument"
  std::optional<QString> revokeFails;
  QStringList calls;
};

inline SshKeyItemPtr sshKey(const QString& id, const QString& label, const QString& fingerprint) {
  return std::make_shared<const SshKeyItem>(id, Timestamp(),
                                            SshKeyItem::Fields{.label = label, .fingerprintSha256 = fingerprint});
}

// The handoff state (signed in as "this-device") with sharing, unless `withShare` is false.
class ShareState : public HandoffState {
 public:
  explicit ShareState(bool withShare = true) {
    if (withShare) {
      engine_->localShare = &share;
      engine_->remoteAccess = &remote;
    }
  }
  DeviceSettingsController& deviceSettings() { return *state.container->read(deviceSettingsProvider); }

  LocalShareDouble share;
  FakeRemoteAccess remote;
};

}  // namespace quorindal::test
