#include "vault/secure_quick_unlock_store.h"

#include "core/crypto/bytes.h"
#include "core/quick_unlock_kind.h"

#include <QCoroFuture>
#include <QPromise>

namespace quorindal {

namespace {

QString keyEntryOf(const QString& prefix) { return prefix + QStringLiteral(".vault_key.quick_unlock"); }
QString modeEntryOf(const QString& prefix) { return prefix + QStringLiteral(".vault_key.quick_unlock.mode"); }

void wipeText(QString& text) { text.fill(QChar(u'\0')); }

// Wipes a key handed over by value only when no caller still shares its buffer: a caller
// that kept its own reference keeps its key.
void wipeHandedOver(QByteArray& key) {
  if (key.isDetached()) zeroBytes(key);
}

}  // namespace

const QStringList& SecureQuickUnlockStore::earlierPrefixes() {
  static const QStringList prefixes{QStringLiteral("mirabelt"), QStringLiteral("pellacor")};
  return prefixes;
}

SecureQuickUnlockStore::SecureQuickUnlockStore(KeychainStore& keychain, LocalAuthentication& localAuth)
    : keychain_(keychain), localAuth_(localAuth) {}

QCoro::Task<void> SecureQuickUnlockStore::moveEarlierEntries() {
  if (moveAttempted_) {
    QFuture<void> done = moveDone_;
    co_await done;
    co_return;
  }
  moveAttempted_ = true;
  QPromise<void> promise;
  moveDone_ = promise.future();
  promise.start();
  try {
    co_await runMove();
  } catch (...) {
    // A failed move leaves the earlier entries where they are; readers go on without them.
  }
  promise.finish();
}

QCoro::Task<void> SecureQuickUnlockStore::runMove() {
  try {
    const bool ours = co_await keychain_.containsKey(kKeyEntry);
    if (ours) co_return;
  } catch (const KeychainException&) {
    co_return;
  }
  for (const QString& prefix : earlierPrefixes()) {
    const bool moved = co_await moveFrom(prefix);
    if (moved) co_return;
  }
}

QCoro::Task<bool> SecureQuickUnlockStore::moveFrom(QString prefix) {
  std::optional<QString> key;
  try {
    key = co_await keychain_.read(keyEntryOf(prefix));
    if (!key) co_return false;
    const std::optional<QString> mode = co_await keychain_.read(modeEntryOf(prefix));
    co_await keychain_.write(kKeyEntry, *key);
    if (mode) co_await keychain_.write(kModeEntry, *mode);
  } catch (const KeychainException&) {
    if (key) wipeText(*key);
    co_return false;
  }
  wipeText(*key);
  try {
    co_await keychain_.remove(keyEntryOf(prefix));
    co_await keychain_.remove(modeEntryOf(prefix));
  } catch (const KeychainException&) {
    // The copy is made; a leftover earlier entry is never read again.
  }
  co_return true;
}

QCoro::Task<QuickUnlockMode> SecureQuickUnlockStore::storedMode() {
  co_await moveEarlierEntries();
  try {
    const bool hasKey = co_await keychain_.containsKey(kKeyEntry);
    if (!hasKey) co_return QuickUnlockMode::off;
    const std::optional<QString> mode = co_await keychain_.read(kModeEntry);
    co_return mode == valueName(QuickUnlockMode::automatic) ? QuickUnlockMode::automatic
                                                            : QuickUnlockMode::authenticator;
  } catch (const KeychainException&) {
    co_return QuickUnlockMode::off;
  }
}

QCoro::Task<bool> SecureQuickUnlockStore::isEnabled() {
  const QuickUnlockMode mode = co_await storedMode();
  co_return mode != QuickUnlockMode::off;
}

QCoro::Task<void> SecureQuickUnlockStore::enable(QByteArray vaultKey, QuickUnlockMode mode) {
  if (mode == QuickUnlockMode::off) {
    wipeHandedOver(vaultKey);
    co_await disable();
    co_return;
  }
  QByteArray encoded = vaultKey.toBase64();
  wipeHandedOver(vaultKey);
  QString text = QString::fromLatin1(encoded);
  zeroBytes(encoded);
  try {
    co_await keychain_.write(kKeyEntry, text);
  } catch (...) {
    wipeText(text);
    throw;
  }
  wipeText(text);
  co_await keychain_.write(kModeEntry, valueName(mode));
}

QCoro::Task<void> SecureQuickUnlockStore::disable() {
  co_await keychain_.remove(kKeyEntry);
  co_await keychain_.remove(kModeEntry);
}

QCoro::Task<std::optional<QByteArray>> SecureQuickUnlockStore::readKey() {
  std::optional<QString> text;
  try {
    text = co_await keychain_.read(kKeyEntry);
  } catch (const KeychainException&) {
    co_return std::nullopt;
  }
  if (!text) co_return std::nullopt;
  QByteArray latin = text->toLatin1();
  wipeText(*text);
  auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
  zeroBytes(latin);
  if (!decoded) {
    zeroBytes(decoded.decoded);
    co_return std::nullopt;
  }
  co_return std::move(decoded.decoded);
}

QCoro::Task<std::optional<QByteArray>> SecureQuickUnlockStore::read(QString reason) {
  const bool enabled = co_await isEnabled();
  if (!enabled) co_return std::nullopt;
  bool accepted = false;
  try {
    accepted = co_await localAuth_.authenticate(
        reason, LocalAuthOptions{.biometricOnly = false, .stickyAuth = true, .useErrorDialogs = false});
  } catch (const LocalAuthException&) {
    co_return std::nullopt;
  }
  if (!accepted) co_return std::nullopt;
  co_return co_await readKey();
}

QCoro::Task<std::optional<QByteArray>> SecureQuickUnlockStore::readWithoutPrompt() {
  const QuickUnlockMode mode = co_await storedMode();
  if (mode != QuickUnlockMode::automatic) co_return std::nullopt;
  co_return co_await readKey();
}

QCoro::Task<QuickUnlockInfo> SecureQuickUnlockStore::info() {
  bool automaticAvailable = true;
  try {
    co_await keychain_.containsKey(kKeyEntry);
  } catch (const KeychainException&) {
    automaticAvailable = false;
  }
  const QuickUnlockMode mode = co_await storedMode();
  bool supported = false;
  QList<BiometricType> biometrics;
  try {
    supported = co_await localAuth_.isDeviceSupported();
    if (supported) biometrics = co_await localAuth_.enrolledBiometrics();
  } catch (const LocalAuthException&) {
    biometrics.clear();
  }
  const QuickUnlockKind kind = detectQuickUnlockKind(biometrics, supported);
  co_return QuickUnlockInfo(kind != QuickUnlockKind::none, kind, automaticAvailable, mode);
}

}  // namespace quorindal
