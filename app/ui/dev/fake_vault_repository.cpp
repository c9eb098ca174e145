#include "ui/dev/fake_vault_repository.h"

#include "core/crypto/recovery_key.h"
#include "ui/dev/demo_data.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace quorindal::demo {

using namespace std::chrono_literals;

namespace {

SettingsItemPtr demoSettings(Timestamp at) {
  return std::make_shared<const SettingsItem>(VaultIds::kSettingsId, at, SettingsItem::Fields{});
}

QString randomText(int length) {
  static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  QString text;
  for (int i = 0; i < length; ++i) text += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
  return text;
}

QString keyTypeOf(SshKeyAlgorithm algorithm) {
  switch (algorithm) {
    case SshKeyAlgorithm::rsa:
      return QStringLiteral("ssh-rsa");
    case SshKeyAlgorithm::ecdsa:
      return QStringLiteral("ecdsa-sha2-nistp256");
    case SshKeyAlgorithm::ed25519:
      break;
  }
  return QStringLiteral("ssh-ed25519");
}

}  // namespace

FakeVaultRepository::FakeVaultRepository(Clock& clock) : clock_(clock) {
  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  const auto seed = [this](const auto& items) {
    for (const auto& item : items) records_.append(item);
  };
  seed(fakeGroups(now));
  seed(fakeKeys(now));
  seed(fakeIdentities(now));
  seed(fakeHosts(now));
  seed(fakeSnippets(now));
  seed(fakeForwards(now));
  seed(fakeKnownHosts(now));
  seed(fakeLiveSessions(now));
  seed(fakeKeptSessions(now));
  // 20 September 2026, local midnight.
  records_.append(demoSettings(Timestamp::fromDateTime(QDateTime(QDate(2026, 9, 20), QTime(0, 0)))));
}

FakeVaultRepository::~FakeVaultRepository() { life_.end(); }

QString FakeVaultRepository::normalizedRecoveryKey(const QString& key) {
  QString text = key.toUpper();
  text.remove(QRegularExpression(QStringLiteral("[\\s\\-_]")));
  text.replace('O', '0').replace('I', '1').replace('L', '1');
  return text;
}

QCoro::Task<void> FakeVaultRepository::pause(std::chrono::milliseconds delay) {
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(clock_, delay);
  co_await waiting;
  // The demo engine went meanwhile (its container was replaced): nothing is left to answer.
  if (guard.gone()) throw VaultException(QStringLiteral("locked"));
}

void FakeVaultRepository::requireUnlocked() const {
  if (status_.value() != VaultStatus::unlocked) throw VaultException(QStringLiteral("locked"));
}

QString FakeVaultRepository::issueRecoveryKey() {
  recoveryKey_ = formatRecoveryKey(newRecoveryKey());
  return *recoveryKey_;
}

QCoro::Task<QString> FakeVaultRepository::create(QString password) {
  QCoro::Task<void> waiting = pause(700ms);
  co_await std::move(waiting);
  masterPassword_ = password;
  status_.set(VaultStatus::unlocked);
  bump();
  co_return issueRecoveryKey();
}

QCoro::Task<void> FakeVaultRepository::unlock(QString password) {
  status_.set(VaultStatus::unlocking);
  QCoro::Task<void> waiting = pause(600ms);
  co_await std::move(waiting);
  if (password != masterPassword_) {
    status_.set(VaultStatus::locked);
    throw VaultException(QStringLiteral("wrong_password"));
  }
  status_.set(VaultStatus::unlocked);
  bump();
}

QCoro::Task<void> FakeVaultRepository::unlockWithRecoveryKey(QString recoveryKey) {
  parseRecoveryKey(recoveryKey);  // a malformed key fails with its format error first
  status_.set(VaultStatus::unlocking);
  QCoro::Task<void> waiting = pause(600ms);
  co_await std::move(waiting);
  if (recoveryKey_ && normalizedRecoveryKey(*recoveryKey_) != normalizedRecoveryKey(recoveryKey)) {
    status_.set(VaultStatus::locked);
    throw VaultException(QStringLiteral("wrong_password"));
  }
  status_.set(VaultStatus::unlocked);
  bump();
}

QCoro::Task<void> FakeVaultRepository::resetMasterPasswordAfterRecovery(QString newPassword) {
  requireUnlocked();
  QCoro::Task<void> waiting = pause(300ms);
  co_await std::move(waiting);
  masterPassword_ = newPassword;
}

QCoro::Task<void> FakeVaultRepository::changeMasterPassword(QString currentPassword, QString newPassword,
                                                            PasswordChangeOptions) {
  QCoro::Task<void> waiting = pause(500ms);
  co_await std::move(waiting);
  if (currentPassword != masterPassword_) throw VaultException(QStringLiteral("wrong_password"));
  masterPassword_ = newPassword;
}

QCoro::Task<QString> FakeVaultRepository::rotateRecoveryKey() {
  requireUnlocked();
  QCoro::Task<void> waiting = pause(500ms);
  co_await std::move(waiting);
  co_return issueRecoveryKey();
}

QCoro::Task<bool> FakeVaultRepository::unlockWithBiometrics() {
  if (status_.value() == VaultStatus::unlocked) co_return true;
  if (quickUnlockMode_ == QuickUnlockMode::off) co_return false;
  status_.set(VaultStatus::unlocking);
  QCoro::Task<void> waiting = pause(400ms);
  co_await std::move(waiting);
  status_.set(VaultStatus::unlocked);
  bump();
  co_return true;
}

QCoro::Task<bool> FakeVaultRepository::unlockAutomatically() {
  if (status_.value() == VaultStatus::unlocked) co_return true;
  if (quickUnlockMode_ != QuickUnlockMode::automatic) co_return false;
  status_.set(VaultStatus::unlocking);
  QCoro::Task<void> waiting = pause(250ms);
  co_await std::move(waiting);
  status_.set(VaultStatus::unlocked);
  bump();
  co_return true;
}

QCoro::Task<QuickUnlockInfo> FakeVaultRepository::quickUnlockInfo() {
  co_return QuickUnlockInfo(true, QuickUnlockKind::touchId, true, quickUnlockMode_);
}

QCoro::Task<bool> FakeVaultRepository::setQuickUnlockMode(QuickUnlockMode mode) {
  requireUnlocked();
  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  SettingsItemPtr current = settings();
  if (!current) current = demoSettings(now);
  put(current->copyWith(mode, now));
  if (mode == QuickUnlockMode::authenticator) {
    QCoro::Task<void> waiting = pause(400ms);
    co_await std::move(waiting);
  }
  co_return true;
}

QCoro::Task<QByteArray> FakeVaultRepository::exportEncrypted(QString) {
  requireUnlocked();
  QCoro::Task<void> waiting = pause(600ms);
  co_await std::move(waiting);
  // Looks like an export file to the eye and to this fake; the real import refuses it.
  const QByteArray salt = QByteArrayLiteral("quorindal-demo!!").toBase64();
  const QString payload = QStringLiteral("fake sealed payload of %1 items").arg(records_.size());
  const QString json =
      QStringLiteral(R"({"format":"quorindal-export","version":1,"kdf":{"algo":"argon2id","m":65536,"t":3,"p":1,)"
                     R"("salt":"%1"},"payload":"%2"})")
          .arg(QString::fromLatin1(salt), QString::fromLatin1(payload.toUtf8().toBase64()));
  co_return json.toUtf8();
}

QCoro::Task<int> FakeVaultRepository::importEncrypted(QByteArray bytes, QString passphrase) {
  requireUnlocked();
  QCoro::Task<void> waiting = pause(600ms);
  co_await std::move(waiting);
  if (passphrase == QLatin1String("flunk")) throw VaultException(QStringLiteral("export_wrong_passphrase"));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject() ||
      document.object().value(QStringLiteral("format")).toString() != QLatin1String("quorindal-export")) {
    throw VaultException(QStringLiteral("unsupported_version"));
  }
  co_return 12;
}

QCoro::Task<void> FakeVaultRepository::lock() {
  status_.set(VaultStatus::locked);
  co_return;
}

QList<VaultItemPtr> FakeVaultRepository::all(std::optional<VaultItemType> type) const {
  QList<VaultItemPtr> items;
  if (status_.value() != VaultStatus::unlocked) return items;
  for (const VaultItemPtr& item : records_) {
    if (!type || item->type() == *type) items.append(item);
  }
  return items;
}

VaultItemPtr FakeVaultRepository::byId(VaultItemType type, const QString& id) const {
  if (status_.value() != VaultStatus::unlocked) return nullptr;
  for (const VaultItemPtr& item : records_) {
    if (item->id() == id) return item->type() == type ? item : nullptr;
  }
  return nullptr;
}

void FakeVaultRepository::put(VaultItemPtr item) {
  if (const auto settingsItem = itemAs<SettingsItem>(item)) quickUnlockMode_ = settingsItem->quickUnlockMode();
  const auto at = std::find_if(records_.begin(), records_.end(),
                               [&](const VaultItemPtr& existing) { return existing->id() == item->id(); });
  if (at != records_.end()) {
    *at = std::move(item);
  } else {
    records_.append(std::move(item));
  }
  bump();
}

void FakeVaultRepository::erase(const QString& id) {
  records_.removeIf([&](const VaultItemPtr& item) { return item->id() == id; });
  bump();
}

QCoro::Task<void> FakeVaultRepository::upsert(VaultItemPtr item) {
  requireUnlocked();
  put(std::move(item));
  co_return;
}

QCoro::Task<void> FakeVaultRepository::remove(QString id) {
  requireUnlocked();
  erase(id);
  co_return;
}

QString FakeVaultRepository::newId() const { return VaultIds::random(); }

SettingsItemPtr FakeVaultRepository::settings() const {
  const QList<VaultItemPtr> items = all(VaultItemType::settings);
  return items.isEmpty() ? nullptr : std::static_pointer_cast<const SettingsItem>(items.first());
}

SshConfigExport FakeVaultRepository::exportSshConfig() const {
  QString text;
  for (const HostItemPtr& host : allOf<HostItem>()) {
    text += QStringLiteral("Host ") + host->label() + '\n';
    text += QStringLiteral("    HostName ") + host->address() + '\n';
    if (host->port() != 22) text += QStringLiteral("    Port %1\n").arg(host->port());
    std::optional<QString> user;
    if (host->identityId()) {
      const auto identity = VaultRepository::byId<IdentityItem>(*host->identityId());
      if (identity && !identity->username().isEmpty()) user = identity->username();
    }
    if (!user && host->username() && !host->username()->isEmpty()) user = host->username();
    if (user) text += QStringLiteral("    User ") + *user + '\n';
    text += '\n';
  }
  return {text, {}};
}

QCoro::Task<int> FakeVaultRepository::importSshConfig(QString text) {
  requireUnlocked();
  struct Block {
    std::optional<QString> alias;
    std::optional<QString> hostName;
    int port = 22;
    std::optional<QString> user;
  };
  int count = 0;
  Block block;
  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  const auto finish = [&] {
    if (!block.alias) return;
    HostItem::Fields f;
    f.label = *block.alias;
    f.address = block.hostName.value_or(*block.alias);
    f.port = block.port;
    f.username = block.user;
    f.tags = {QStringLiteral("import")};
    const QString id = QStringLiteral("h-import-") +
                       block.alias->toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), "-");
    const auto host = std::make_shared<const HostItem>(id, now, std::move(f));
    const auto at =
        std::find_if(records_.begin(), records_.end(), [&](const VaultItemPtr& i) { return i->id() == id; });
    if (at != records_.end()) {
      *at = host;
    } else {
      records_.append(host);
    }
    ++count;
  };
  for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString keyword = words.takeFirst().toLower();
    const QString value = words.join(' ');
    if (keyword == QLatin1String("host")) {
      finish();
      block = Block{};
      if (!value.contains('*')) block.alias = value;
    } else if (keyword == QLatin1String("hostname")) {
      block.hostName = value;
    } else if (keyword == QLatin1String("port")) {
      bool ok = false;
      const int port = value.toInt(&ok);
      block.port = ok ? port : 22;
    } else if (keyword == QLatin1String("user")) {
      block.user = value;
    }
  }
  finish();
  if (count > 0) bump();
  co_return count;
}

QCoro::Task<SshKeyItemPtr> FakeVaultRepository::generateSshKey(SshKeyAlgorithm algorithm, QString label) {
  requireUnlocked();
  QCoro::Task<void> waiting = pause(900ms);
  co_await std::move(waiting);
  SshKeyItem::Fields f;
  f.label = label;
  f.algorithm = algorithm;
  f.privateKey = QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n") + randomText(64) + '\n' + randomText(64) +
                 QStringLiteral("\n-----END OPENSSH PRIVATE KEY-----\n");
  f.publicKey = keyTypeOf(algorithm) + QStringLiteral(" AAAA") + randomText(60) + ' ' + label;
  f.fingerprintSha256 = QStringLiteral("SHA256:") + randomText(43);
  f.comment = label;
  f.createdOnDevice = QStringLiteral("Cet appareil");
  auto key = std::make_shared<const SshKeyItem>(newId(), Timestamp::fromDateTime(clock_.now()), std::move(f));
  put(key);
  co_return key;
}

QCoro::Task<SshKeyItemPtr> FakeVaultRepository::importSshKey(QString privateKeyText, QString label,
                                                             std::optional<QString> passphrase) {
  requireUnlocked();
  QCoro::Task<void> waiting = pause(500ms);
  co_await std::move(waiting);
  if (!privateKeyText.contains(QLatin1String("PRIVATE KEY"))) {
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("not a private key"));
  }
  const bool rsa = privateKeyText.contains(QLatin1String("RSA"));
  const QString id = newId();
  SshKeyItem::Fields f;
  f.label = label;
  f.algorithm = rsa ? SshKeyAlgorithm::rsa : SshKeyAlgorithm::ed25519;
  f.privateKey = privateKeyText;
  f.passphrase = passphrase;
  f.publicKey = (rsa ? QStringLiteral("ssh-rsa") : QStringLiteral("ssh-ed25519")) +
                QStringLiteral(" AAAAImportedFakePublicKey ") + label;
  f.fingerprintSha256 = QStringLiteral("SHA256:ImportedFakeFingerprint") +
                        QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex());
  f.comment = label;
  auto key = std::make_shared<const SshKeyItem>(id, Timestamp::fromDateTime(clock_.now()), std::move(f));
  put(key);
  co_return key;
}

}  // namespace quorindal::demo
