#pragma once

#include "ssh/links/local_share_actions.h"

#include <QObject>

namespace quorindal {

class VaultLocalHostPublisher;

// Sharing this computer, for the screens: each operation goes to the publisher of the same name.
class EngineLocalShareActions final : public QObject, public LocalShareActions {
  Q_OBJECT
 public:
  // The command a user of this system runs for an SSH server.
  static const QString kSshServerCommand;

  explicit EngineLocalShareActions(VaultLocalHostPublisher& publisher);

  QCoro::Task<void> goOffline() override;
  void resumePresence() override;
  const Notifier<LocalShareInfo>& info() const override { return info_; }
  QString localHostId() const override;
  QCoro::Task<void> refresh() override;
  QCoro::Task<void> authorize(std::optional<QString> keyId) override;
  QCoro::Task<void> revoke() override;
  QString authorizedLinePreview(SshKeyItemPtr key) const override;
  SshKeyItemPtr quorindalKey() const override;
  QCoro::Task<bool> installMultiplexer() override;
  QString installMultiplexerHint() const override;
  bool openRemoteLoginSettings() override;

 private:
  VaultLocalHostPublisher& publisher_;
  Notifier<LocalShareInfo> info_;
};

}  // namespace quorindal
