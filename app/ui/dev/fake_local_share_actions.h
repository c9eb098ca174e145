#pragma once

// Sharing this computer in the demo: "macbook" of user "kestrel", published as a vault host,
// shared or not at the user's word; nothing is written to authorized_keys and no SSH server is
// asked.

#include "core/lifetime.h"
#include "ssh/links/local_share_actions.h"

namespace quorindal::demo {

class FakeVaultRepository;

class FakeLocalShareActions final : public LocalShareActions {
 public:
  static inline const QString kHostId = QStringLiteral("host-this-device");
  static inline const QString kComputerName = QStringLiteral("macbook");
  static inline const QString kUserName = QStringLiteral("kestrel");

  FakeLocalShareActions(FakeVaultRepository& vault, bool shared);
  ~FakeLocalShareActions() override { life_.end(); }

  // Adds this computer's host to the unlocked vault, once.
  void seedHost();

  QCoro::Task<void> goOffline() override { co_return; }
  void resumePresence() override {}
  const Notifier<LocalShareInfo>& info() const override { return info_; }
  QString localHostId() const override { return kHostId; }
  QCoro::Task<void> refresh() override { co_return; }
  QCoro::Task<void> authorize(std::optional<QString> keyId) override;
  QCoro::Task<void> revoke() override;
  QString authorizedLinePreview(SshKeyItemPtr key) const override;
  SshKeyItemPtr quorindalKey() const override;
  QCoro::Task<bool> installMultiplexer() override;
  QString installMultiplexerHint() const override { return QStringLiteral("brew install tmux"); }
  bool openRemoteLoginSettings() override { return true; }

  // Tests put the computer in states the demo never reaches by itself.
  void driveInfo(LocalShareInfo info) { info_.set(std::move(info)); }

 private:
  FakeVaultRepository& vault_;
  Notifier<LocalShareInfo> info_;
  Lifetime life_;
};

}  // namespace quorindal::demo
