#pragma once

// The demo's vault: every record in memory, seeded with the canned inventory, unlocked from the
// start. It answers after short pauses on the engine's clock and fails with the real codes, so the
// vault screens work on it unchanged. Nothing is encrypted and nothing reaches the disk.

#include "core/clock.h"
#include "core/lifetime.h"
#include "vault/vault_repository.h"

namespace quorindal::demo {

class FakeVaultRepository final : public VaultRepository {
 public:
  static inline const QString kMasterPassword = QStringLiteral("quorindal-tst");

  explicit FakeVaultRepository(Clock& clock = Clock::system());
  ~FakeVaultRepository() override;

  const Notifier<VaultStatus>& status() const override { return status_; }
  const Notifier<qint64>& revision() const override { return revision_; }

  QCoro::Task<QString> create(QString password) override;
  QCoro::Task<void> unlock(QString password) override;
  QCoro::Task<void> unlockWithRecoveryKey(QString recoveryKey) override;
  QCoro::Task<void> resetMasterPasswordAfterRecovery(QString newPassword) override;
  QCoro::Task<void> changeMasterPassword(QString currentPassword, QString newPassword,
                                         PasswordChangeOptions options = {}) override;
  QCoro::Task<QString> rotateRecoveryKey() override;
  QCoro::Task<bool> unlockWithBiometrics() override;
  QCoro::Task<bool> unlockAutomatically() override;
  QCoro::Task<QuickUnlockInfo> quickUnlockInfo() override;
  QCoro::Task<bool> setQuickUnlockMode(QuickUnlockMode mode) override;
  QCoro::Task<QByteArray> exportEncrypted(QString passphrase) override;
  QCoro::Task<int> importEncrypted(QByteArray bytes, QString passphrase) override;
  QCoro::Task<void> lock() override;

  QList<VaultItemPtr> all(std::optional<VaultItemType> type = std::nullopt) const override;
  VaultItemPtr byId(VaultItemType type, const QString& id) const override;
  QCoro::Task<void> upsert(VaultItemPtr item) override;
  QCoro::Task<void> remove(QString id) override;
  QString newId() const override;
  SettingsItemPtr settings() const override;

  SshConfigExport exportSshConfig() const override;
  QCoro::Task<int> importSshConfig(QString text) override;
  QCoro::Task<SshKeyItemPtr> generateSshKey(SshKeyAlgorithm algorithm, QString label) override;
  QCoro::Task<SshKeyItemPtr> importSshKey(QString privateKeyText, QString label,
                                          std::optional<QString> passphrase) override;

  // Shared with the account and recovery fakes of the same engine.
  const QString& masterPassword() const { return masterPassword_; }
  void setMasterPassword(QString password) { masterPassword_ = std::move(password); }
  void setStatus(VaultStatus status) { status_.set(status); }
  const std::optional<QString>& recoveryKey() const { return recoveryKey_; }
  void bump() { revision_.set(revision_.value() + 1); }
  // Without a pause: the engine's own changes (this computer's host record, the shipped demo's
  // removals) and the other fakes' writes.
  void put(VaultItemPtr item);
  void erase(const QString& id);
  Clock& clock() const { return clock_; }

  // Upper-cased, without white space, "-" and "_", with O, I and L read as 0, 1 and 1.
  static QString normalizedRecoveryKey(const QString& key);

 private:
  QCoro::Task<void> pause(std::chrono::milliseconds delay);
  void requireUnlocked() const;
  QString issueRecoveryKey();

  Clock& clock_;
  Lifetime life_;
  Notifier<VaultStatus> status_{VaultStatus::unlocked};
  Notifier<qint64> revision_{0};
  QList<VaultItemPtr> records_;  // in insertion order; a replaced record keeps its place
  QString masterPassword_ = kMasterPassword;
  std::optional<QString> recoveryKey_;
  QuickUnlockMode quickUnlockMode_ = QuickUnlockMode::off;
};

}  // namespace quorindal::demo
