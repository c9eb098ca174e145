/*
 * Provides the key pair that stands for this device, and hands it out only while the vault is
 * unlocked. A status change or a call to ensure starts ensureOnce through pending_, so requests
 * made at the same time share one run. That run reads the stored secret or generates and stores a
 * new one, brings the published item up to date, then sets current_ and emits changed. Locking the
 * vault drops current_ again.
 */
#include "ssh/links/vault_device_key_keeper.h"

#include "core/ignoring_failure.h"
#include "vault/device_key_item.h"
#include "vault/device_key_lines.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/local_vault.h"
#include "vault/vault_ids.h"

namespace quorindal {
namespace {

// A missing or non-string member gives an empty string, which ensureOnce treats like an absent
// key.
QString textAt(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

VaultDeviceKeyKeeper::VaultDeviceKeyKeeper(Services services) : s_(std::move(services)) {
  connect(&s_.vault->status(), &NotifierSignals::changed, this, [this] { onStatusChanged(); });
  // Without this notifier a status change never starts a run; the key is then made only through
  // ensure.
  if (s_.accountSignedIn) connect(s_.accountSignedIn, &NotifierSignals::changed, this, [this] { onStatusChanged(); });
}

SshKeyItemPtr VaultDeviceKeyKeeper::current() const {
  // Asks the vault itself, so a key is not handed out between locking and the arrival of the
  // signal.
  return s_.vault->status().value() == VaultStatus::unlocked ? current_ : nullptr;
}

std::optional<QString> VaultDeviceKeyKeeper::deviceId() const {
  std::optional<QString> id = s_.currentDeviceId ? s_.currentDeviceId() : std::nullopt;
  // Turns an empty id into none, so callers have one case to test.
  if (id && id->isEmpty()) return std::nullopt;
  return id;
}

void VaultDeviceKeyKeeper::onStatusChanged() {
  if (s_.vault->status().value() != VaultStatus::unlocked) {
    if (current_) {
      current_ = nullptr;
      Q_EMIT changed();
    }
    return;
  }
  // Unlocking and signing in both lead here, so their order does not matter: whichever comes
  // second starts the run.
  if (s_.accountSignedIn && s_.accountSignedIn->value()) ignoringFailure(pending_.run([this] { return ensureOnce(); }));
}

QCoro::Task<SshKeyItemPtr> VaultDeviceKeyKeeper::ensure() {
  // Unlock, sign-in and a refresh may ask at once: they share one run, so one key is made.
  QCoro::Task<void> running = pending_.run([this] { return ensureOnce(); });
  co_await std::move(running);
  // Without a device id there is no key to hand out now, whatever an earlier run made.
  co_return deviceId() ? current() : SshKeyItemPtr();
}

QCoro::Task<void> VaultDeviceKeyKeeper::ensureOnce() {
  const std::optional<QString> id = deviceId();
  LocalVault& vault = *s_.vault;
  if (!id || vault.status().value() != VaultStatus::unlocked) co_return;
  const QString name = s_.deviceName();
  const QString comment = DeviceKeyLines::comment(name, *id);

  QCoro::Task<std::optional<Json>> reading = vault.readLocalDeviceKey(*id);
  std::optional<Json> secret = co_await std::move(reading);
  // A stored entry without a public key counts as no key and is replaced by a new pair.
  if (!secret || textAt(*secret, "public_key").isEmpty()) {
    QCoro::Task<SshKeyMaterial> generating = SshKeychain::generate(SshKeyAlgorithm::ed25519, comment);
    const SshKeyMaterial made = co_await std::move(generating);
    Json map = Json::object();
    map["private_key"] = made.privateKey().toStdString();
    map["public_key"] = made.publicKey().toStdString();
    map["fingerprint_sha256"] = made.fingerprintSha256().toStdString();
    map["created_at"] = Timestamp::fromDateTime(s_.clock->now()).toIso().toStdString();
    QCoro::Task<void> writing = vault.writeLocalDeviceKey(*id, map);
    // The private part is stored before the public part is published. If this write throws,
    // nothing was published and current_ is unchanged.
    co_await std::move(writing);
    secret = std::move(map);
  }
  const QString publicKey = textAt(*secret, "public_key");
  const QString fingerprint = textAt(*secret, "fingerprint_sha256");

  const auto published = vault.byId<DeviceKeyItem>(VaultIds::deviceKey(*id));
  // Writes only on a difference: a renamed device republishes the same key under its new name, and
  // an unchanged one causes no write.
  if (!published || published->publicKey() != publicKey || published->deviceName() != name) {
    QCoro::Task<void> storing = vault.upsert(std::make_shared<const DeviceKeyItem>(
        VaultIds::deviceKey(*id), Timestamp::fromDateTime(s_.clock->now()),
        DeviceKeyItem::Fields{
            .deviceId = *id, .deviceName = name, .publicKey = publicKey, .fingerprintSha256 = fingerprint}));
    co_await std::move(storing);
  }
  // The vault may have locked while the key was being made.
  if (vault.status().value() != VaultStatus::unlocked) co_return;
  current_ =
      std::make_shared<const SshKeyItem>(QStringLiteral("device-key:") + *id, Timestamp::fromDateTime(s_.clock->now()),
                                         SshKeyItem::Fields{.label = s_.productLabel + QLatin1Char(' ') + name,
                                                            .algorithm = SshKeyAlgorithm::ed25519,
                                                            .privateKey = textAt(*secret, "private_key"),
                                                            .publicKey = publicKey,
                                                            .fingerprintSha256 = fingerprint,
                                                            .comment = comment,
                                                            .createdOnDevice = name});
  // Emitted after each completed run, even if the key is the same as before.
  Q_EMIT changed();
}

}  // namespace quorindal
