#include "ui/dev/fake_local_share_actions.h"

#include "ui/dev/fake_vault_repository.h"
#include "vault/host_item.h"
#include "vault/vault_exception.h"

#include <QRegularExpression>

namespace quorindal::demo {

namespace {

const QString kAddressLan = QStringLiteral("192.168.0.247");
const QString kAddressTailscale = QStringLiteral("100.116.201.127");

// The first two words of a public key line: its type and body, without the comment.
QString typeAndBody(const QString& publicKey) {
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  return publicKey.trimmed().split(spaces, Qt::SkipEmptyParts).mid(0, 2).join(' ');
}

}  // namespace

FakeLocalShareActions::FakeLocalShareActions(FakeVaultRepository& vault, bool shared)
    : vault_(vault),
      info_(LocalShareInfo{
          .state = shared ? LocalShareState::shared : LocalShareState::notShared,
          .multiplexer = ActivePersistence::screen,
          .hostId = kHostId,
          .hostname = kComputerName,
          .username = kUserName,
          .addresses = {kAddressLan, kAddressTailscale},
      }) {}

void FakeLocalShareActions::seedHost() {
  if (vault_.status().value() != VaultStatus::unlocked || vault_.VaultRepository::byId<HostItem>(kHostId)) return;
  HostItem::Fields f;
  f.label = kComputerName;
  f.address = kAddressLan;
  f.paths = {HostPath(QStringLiteral("LAN"), kAddressLan, 22),
             HostPath(QStringLiteral("Tailscale"), kAddressTailscale, 22),
             HostPath(QStringLiteral("mDNS"), kComputerName + QStringLiteral(".local"), 22)};
  f.username = kUserName;
  f.persistence = SessionPersistence::screen;
  vault_.put(std::make_shared<const HostItem>(kHostId, Timestamp::fromDateTime(vault_.clock().now()), std::move(f)));
}

SshKeyItemPtr FakeLocalShareActions::quorindalKey() const {
  if (vault_.status().value() != VaultStatus::unlocked) return nullptr;
  const QString label = QStringLiteral("Quorindal ") + kComputerName;
  for (const SshKeyItemPtr& key : vault_.allOf<SshKeyItem>()) {
    if (key->label() == label) return key;
  }
  return nullptr;
}

QString FakeLocalShareActions::authorizedLinePreview(SshKeyItemPtr key) const {
  if (!key) key = quorindalKey();
  const QString line = key ? typeAndBody(key->publicKey()) : QStringLiteral("ssh-ed25519 <new key>");
  return line + QStringLiteral(" @quorindal ") + kComputerName;
}

QCoro::Task<void> FakeLocalShareActions::authorize(std::optional<QString> keyId) {
  if (info_.value().state == LocalShareState::sshdOff) throw VaultException(QStringLiteral("local_sshd_unavailable"));
  SshKeyItemPtr key = keyId ? vault_.VaultRepository::byId<SshKeyItem>(*keyId) : quorindalKey();
  if (!key) {
    // A placeholder, never a usable key.
    SshKeyItem::Fields f;
    f.label = QStringLiteral("Quorindal ") + kComputerName;
    f.algorithm = SshKeyAlgorithm::ed25519;
    f.publicKey =
        QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDemoKeyOfThisComputerNotUsable0000000 @quorindal ") +
        kComputerName;
    f.privateKey = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\nfake\n-----END OPENSSH PRIVATE KEY-----\n");
    f.fingerprintSha256 = QStringLiteral("SHA256:Qm9yZGluYWxEZW1vVGhpc0NvbXB1dGVyS2V5MDA");
    f.comment = QStringLiteral("@quorindal ") + kComputerName;
    f.createdOnDevice = kComputerName;
    key = std::make_shared<const SshKeyItem>(QStringLiteral("key-quorindal-") + kComputerName,
                                             Timestamp::fromDateTime(vault_.clock().now()), std::move(f));
  }
  if (!vault_.VaultRepository::byId<SshKeyItem>(key->id())) {
    const LifetimeGuard guard = life_.guard();
    QCoro::Task<void> saving = vault_.upsert(key);
    co_await std::move(saving);
    if (guard.gone()) co_return;
  }
  LocalShareInfo info = info_.value();
  info.state = LocalShareState::shared;
  info.keyId = key->id();
  info.error.reset();
  info_.set(std::move(info));
}

QCoro::Task<void> FakeLocalShareActions::revoke() {
  LocalShareInfo info = info_.value();
  info.state = LocalShareState::notShared;
  info.keyId.reset();
  info_.set(std::move(info));
  co_return;
}

QCoro::Task<bool> FakeLocalShareActions::installMultiplexer() {
  LocalShareInfo info = info_.value();
  info.multiplexer = ActivePersistence::tmux;
  info_.set(std::move(info));
  co_return true;
}

}  // namespace quorindal::demo
