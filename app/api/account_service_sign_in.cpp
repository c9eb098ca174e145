// Sign-up with an e-mailed code and sign-in with the master password.

#include "api/account_service_impl.h"
#include "api/account_wire.h"
#include "api/api_client.h"
#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"
#include "vault/vault_sealing.h"

namespace quorindal {
namespace {

// Builds the settings for deriveMasterKeys from the prelogin answer. "m" and "t" must be whole
// numbers, while an unusable "algo" becomes argon2id and an unusable "p" becomes 1. An answer
// holding just {"m": 65536, "t": 3} therefore reaches the minimum check as argon2id with p = 1.
KdfParams kdfFromServer(const Json& answer) {
  const auto kdf = answer.find("kdf");
  if (kdf == answer.end() || !kdf->is_object()) {
    throw AccountException(QStringLiteral("protocol"), QStringLiteral("prelogin without kdf"));
  }
  KdfParams params;
  params.algo = jsonText(*kdf, "algo", 32).value_or(QStringLiteral("argon2id"));
  const auto number = [&](const char* key) -> std::optional<qint64> {
    const auto it = kdf->find(key);
    return it == kdf->end() ? std::nullopt : jsonInteger(*it);
  };
  const std::optional<qint64> m = number("m");
  const std::optional<qint64> t = number("t");
  if (!m || !t) throw AccountException(QStringLiteral("protocol"), QStringLiteral("prelogin without kdf"));
  params.m = *m;
  params.t = *t;
  params.p = number("p").value_or(1);
  // Nothing is derived from a weaker answer: a forged server would otherwise get a cheap hash.
  if (!params.meetsMasterMinimum()) {
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("kdf below contract minimum"));
  }
  return params;
}

// The salt travels as Base64 text of at most 256 bytes, which decodes to 192 bytes or fewer. An
// overlong or non-text value counts as missing, because jsonText gives nothing for it.
QByteArray saltFromServer(const Json& answer) {
  const std::optional<QString> salt = jsonText(answer, "kdf_salt", 256);
  if (!salt) throw AccountException(QStringLiteral("protocol"), QStringLiteral("prelogin without salt"));
  return QByteArray::fromBase64(salt->toLatin1());
}

// A value over the limit fails just like an absent one. The key goes into the message, so the
// error tells which field was unusable.
QString requiredText(const Json& answer, const char* key, qsizetype limit = kMaxShortText) {
  const std::optional<QString> value = jsonText(answer, key, limit);
  if (!value)
    throw AccountException(QStringLiteral("protocol"), QStringLiteral("answer without ") + QLatin1String(key));
  return *value;
}

// Accepts the id as text or as a whole number, so 42 and "42" both become "42" and compare equal
// later. A missing id is no error: login goes on without it, and vaultMatchesAccount asks the
// server again before a sync.
std::optional<QString> userIdOf(const Json& answer) {
  const auto user = answer.find("user");
  if (user == answer.end() || !user->is_object()) return std::nullopt;
  const auto id = user->find("id");
  if (id == user->end()) return std::nullopt;
  if (id->is_string()) return jsonText(*user, "id", kMaxRowIdLength);
  if (const std::optional<qint64> number = jsonInteger(*id)) return QString::number(*number);
  return std::nullopt;
}

}  // namespace

// Registers the vault that is already on this device: the server receives the stored wrapped keys
// and an authentication key derived from the password, not the password itself. The call ends in
// awaitingEmailVerification without tokens; verifyEmail then completes the sign-in with the key
// kept in pendingAuthKey_.
QCoro::Task<void> AccountServiceImpl::registerAccount(QString email, QString password) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  const VaultDocument* document = vault_.document();
  if (!document || !vault_.isUnlocked()) throw VaultException(QStringLiteral("locked"));
  if (!document->recoveryWrappedVaultKey || !document->recoveryAuthKey) {
    throw AccountException(QStringLiteral("recovery_key_missing"),
                           QStringLiteral("rotate the recovery key before registering"));
  }
  if (document->accountId) {
    throw AccountException(QStringLiteral("device_other_account"),
                           QStringLiteral("this device holds the data of another account"));
  }
  // The derivation and the request both suspend, and the vault may change its document meanwhile.
  // The copy keeps salt, parameters and wrapped keys consistent with each other, and no pointer
  // into the vault is used after a suspension.
  const VaultDocument snapshot = *document;
  QCoro::Task<MasterKeys> deriving =
      deriveMasterKeys(QByteArray::fromBase64(snapshot.kdfSalt.toLatin1()), std::move(password), snapshot.kdf);
  MasterKeys keys = co_await std::move(deriving);
  try {
    // A trial opening proves that the typed password belongs to this vault before anything is
    // sent. A wrong one throws here; otherwise the server would store an authentication key that
    // does not match the wrapped key beside it. The opened key is not needed, so it is wiped at
    // once.
    QByteArray opened = openWrappedVaultKey(keys.wrapKey(), snapshot.wrappedVaultKey, SealAad::vaultKey());
    zeroBytes(opened);
    Json body{{"email", email.toStdString()},
              {"auth_key", base64Text(keys.authKey())},
              {"kdf", snapshot.kdf.toJson()},
              {"kdf_salt", snapshot.kdfSalt.toStdString()},
              {"wrapped_vault_key", snapshot.wrappedVaultKey.toStdString()},
              {"recovery_wrapped_vault_key", snapshot.recoveryWrappedVaultKey->toStdString()},
              {"recovery_auth_key", snapshot.recoveryAuthKey->toStdString()},
              {"locale", locale_.toStdString()}};
    QCoro::Task<Json> registering = api_.post(QStringLiteral("/auth/register"), std::move(body));
    co_await std::move(registering);
    if (guard.gone()) co_return;
    dropPendingAuthKey();
    // Kept in memory so that verifyEmail can log in without asking for the password again. It
    // needs its own bytes, because keys is disposed of below and a QByteArray normally shares its
    // buffer with its copies.
    pendingAuthKey_ = deepCopy(keys.authKey());
  } catch (...) {
    keys.dispose();
    throw;
  }
  keys.dispose();
  // Starting from the old state keeps the device id, which login sends later. The e-mail must be
  // stored too, since verifyEmail and resendCode refuse to work without it.
  AccountState next = state_->withoutTokens();
  next.email = email;
  next.emailVerified = false;
  QCoro::Task<void> writing = writeState(std::move(next));
  co_await std::move(writing);
  if (guard.gone()) co_return;
  status_.set(AccountStatus::awaitingEmailVerification);
}

// Confirms the code, stores the result, then logs in if registration happened in this run. The
// verified flag is written before the login, so a failed login does not undo the confirmation.
QCoro::Task<void> AccountServiceImpl::verifyEmail(QString code) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  if (!state_ || !state_->email) {
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("no pending registration"));
  }
  // Copied before the request, because state_ may be replaced while the coroutine is suspended.
  const QString email = *state_->email;
  QCoro::Task<Json> verifying = api_.post(QStringLiteral("/auth/verify-email"),
                                          Json{{"email", email.toStdString()}, {"code", code.toStdString()}});
  co_await std::move(verifying);
  if (guard.gone()) co_return;
  AccountState next = *state_;
  next.emailVerified = true;
  QCoro::Task<void> writing = writeState(std::move(next));
  co_await std::move(writing);
  if (guard.gone()) co_return;
  if (pendingAuthKey_.isEmpty()) {
    status_.set(AccountStatus::signedOut);  // restarted since registering: sign in with the password
    co_return;
  }
  // Taking the key out of the member makes it good for one attempt. If the login below fails, the
  // user has to sign in with the password.
  QByteArray authKey = std::exchange(pendingAuthKey_, QByteArray());
  try {
    const VaultDocument* document = vault_.document();
    if (!document || !vault_.isUnlocked()) throw VaultException(QStringLiteral("locked"));
    // Without a wrap key, login leaves the vault's own key in place and just resets its sync state
    // and binds the account. The KDF settings and salt are passed along but not used on that path.
    QCoro::Task<void> logging = login(authKey, email, document->kdf,
                                      QByteArray::fromBase64(document->kdfSalt.toLatin1()), std::nullopt, std::nullopt);
    co_await std::move(logging);
  } catch (...) {
    zeroBytes(authKey);
    throw;
  }
  zeroBytes(authKey);
}

QCoro::Task<void> AccountServiceImpl::resendCode() {
  co_await whenLoaded();
  if (!state_ || !state_->email) {
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("no pending registration"));
  }
  QCoro::Task<Json> sending =
      api_.post(QStringLiteral("/auth/resend-code"), Json{{"email", state_->email->toStdString()}});
  co_await std::move(sending);
}

// Signs in with the password in three steps: prelogin supplies the salt and hash settings, the
// keys are derived from them on this device, and login exchanges the authentication key for a
// session. The wrap key goes along so that login can open the server's vault key.
QCoro::Task<void> AccountServiceImpl::signIn(QString email, QString password, std::optional<QString> totp) {
  co_await whenLoaded();
  // Checked by e-mail before the first request, so a vault of another account stops the attempt
  // early. login repeats the check once the account id is known.
  assertVaultIsFor(email);
  QCoro::Task<Json> asking = api_.post(QStringLiteral("/auth/prelogin"), Json{{"email", email.toStdString()}});
  const Json answer = co_await std::move(asking);
  const KdfParams kdf = kdfFromServer(answer);
  const QByteArray salt = saltFromServer(answer);
  QCoro::Task<MasterKeys> deriving = deriveMasterKeys(salt, std::move(password), kdf);
  MasterKeys keys = co_await std::move(deriving);
  try {
    // login wipes the arrays it is given, while keys is disposed of here on success and on
    // failure. Deep copies keep the two clean-ups from working on one shared buffer.
    QCoro::Task<void> logging =
        login(deepCopy(keys.authKey()), email, kdf, salt, std::move(totp), deepCopy(keys.wrapKey()));
    co_await std::move(logging);
  } catch (...) {
    keys.dispose();
    throw;
  }
  keys.dispose();
}

// Shared end of verifyEmail and signIn. The order matters: the answer is read completely, the
// account is matched, the vault takes its key, and the session is adopted last. A failure in an
// earlier step therefore leaves this device without a session whose vault data it cannot use.
QCoro::Task<void> AccountServiceImpl::login(QByteArray authKey, QString email, KdfParams kdf, QByteArray salt,
                                            std::optional<QString> totp, std::optional<QByteArray> wrapKey) {
  const LifetimeGuard guard = life_.guard();
  // Called on each way out below. Some paths reach it after a key has already been wiped, so it
  // must stay harmless when repeated.
  const auto wipe = [&] {
    zeroBytes(authKey);
    if (wrapKey) zeroBytes(*wrapKey);
  };
  Json device{{"id", state_->deviceId.toStdString()},
              {"name", device_.name.toStdString()},
              {"platform", device_.platform.toStdString()},
              {"store", storeChannelName(channel_).toStdString()}};
  Json body{{"email", email.toStdString()}, {"auth_key", base64Text(authKey)}, {"device", device}};
  if (totp) body["totp"] = totp->toStdString();
  zeroBytes(authKey);
  Json answer;
  // C++ does not allow co_await inside a catch handler. The exception is stored here so that the
  // state can be written, or the session given back, after the handler has ended.
  std::exception_ptr failed;
  bool unverified = false;
  try {
    QCoro::Task<Json> asking = api_.post(QStringLiteral("/auth/login"), std::move(body));
    answer = co_await std::move(asking);
  } catch (const AccountException& failure) {
    unverified = failure.code() == QStringLiteral("email_unverified");
    failed = std::current_exception();
  } catch (...) {
    failed = std::current_exception();
  }
  if (failed) {
    wipe();
    // The password was accepted but the address is unconfirmed, so the e-mail is stored and the
    // status moves to the code step. The caller still gets the original exception afterwards. No
    // key is kept here, so after the code a fresh sign-in may be needed.
    if (unverified && !guard.gone()) {
      AccountState next = *state_;
      next.email = email;
      next.emailVerified = false;
      status_.set(AccountStatus::awaitingEmailVerification);
      QCoro::Task<void> writing = writeState(std::move(next));
      co_await std::move(writing);
    }
    std::rethrow_exception(failed);
  }
  if (guard.gone()) {
    wipe();
    co_return;
  }
  QString wrappedVaultKey, accessToken, refreshToken;
  std::optional<QString> id;
  try {
    // The required fields are read before the vault is touched. An incomplete answer thus fails
    // while the local key material is still unchanged.
    wrappedVaultKey = requiredText(answer, "wrapped_vault_key");
    accessToken = requiredText(answer, "access_token");
    refreshToken = requiredText(answer, "refresh_token");
    id = userIdOf(answer);
    if (const auto user = answer.find("user"); user != answer.end() && user->is_object()) rememberLocale(*user);
  } catch (...) {
    wipe();
    throw;
  }
  try {
    assertVaultIsFor(email, id);
  } catch (const AccountException&) {
    failed = std::current_exception();
  }
  if (failed) {
    // The server session belongs to another account than this vault's: end it, adopt nothing.
    wipe();
    QCoro::Task<void> giving = giveBack(accessToken);
    co_await std::move(giving);
    std::rethrow_exception(failed);
  }

  try {
    if (wrapKey) {
      QByteArray vaultKey;
      try {
        vaultKey = openWrappedVaultKey(*wrapKey, wrappedVaultKey, SealAad::vaultKey());
      } catch (const VaultException& failure) {
        // Here "wrong_password" means something else: the server accepted the password, yet its
        // wrapped key does not open with it. The caller gets a separate code for that case, and
        // other vault errors pass through unchanged.
        if (failure.code() != QStringLiteral("wrong_password")) throw;
        throw AccountException(QStringLiteral("vault_key_mismatch"),
                               QStringLiteral("the server vault key does not open with this password"));
      }
      zeroBytes(*wrapKey);
      // The vault takes the key and wipes its own copy; ours goes whatever happens.
      QCoro::Task<void> adopting = vault_.adoptKeyMaterial(email, id, kdf, salt, deepCopy(vaultKey), wrappedVaultKey);
      try {
        co_await std::move(adopting);
      } catch (...) {
        zeroBytes(vaultKey);
        throw;
      }
      zeroBytes(vaultKey);
    } else {
      // The vault keeps its key, but what it remembers of earlier syncs is reset before it is tied
      // to the account. Without an id the binding is left to vaultMatchesAccount.
      QCoro::Task<void> resetting = vault_.resetSyncState();
      co_await std::move(resetting);
      if (id) {
        QCoro::Task<void> binding = vault_.bindAccount(*id, email);
        co_await std::move(binding);
      }
    }
  } catch (...) {
    wipe();
    throw;
  }
  wipe();
  if (guard.gone()) co_return;
  // Set after the vault has accepted the account and before the session starts. It may be empty,
  // which makes the next sync look the id up.
  accountId_ = id;
  QCoro::Task<void> adopting = adoptSession(accessToken, email, refreshToken);
  co_await std::move(adopting);
}

}  // namespace quorindal
