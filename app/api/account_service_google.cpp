// Sign-in with a Google identity: Google proves the address, the master password still opens
// the vault (or the unlocked vault on this device becomes the account's).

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

// The KDF of a prelogin answer, refused below the master minimum.
KdfParams preloginKdf(const Json& answer) {
  const auto kdf = answer.find("kdf");
  // m and t must be present, while a missing algo means argon2id and a missing p means 1. A cost
  // that is there but is no integer becomes 0 and is judged by the minimum check like any other
  // value.
  if (kdf == answer.end() || !kdf->is_object() || !kdf->contains("m") || !kdf->contains("t")) {
    throw AccountException(QStringLiteral("protocol"), QStringLiteral("prelogin without kdf"));
  }
  KdfParams params;
  params.algo = jsonText(*kdf, "algo", 32).value_or(QStringLiteral("argon2id"));
  params.m = jsonInteger((*kdf)["m"]).value_or(0);
  params.t = jsonInteger((*kdf)["t"]).value_or(0);
  params.p = kdf->contains("p") ? jsonInteger((*kdf)["p"]).value_or(0) : 1;
  // The server chooses these parameters, and weak ones would make the derived auth key cheaper to
  // guess from. Both callers derive keys only after this function has returned, so refused
  // parameters are never used with a password.
  if (!params.meetsMasterMinimum()) {
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("kdf below contract minimum"));
  }
  return params;
}

}  // namespace

std::optional<QString> AccountServiceImpl::pendingGoogleEmail() const {
  // signInWithGoogle sets the pending session when the account's vault key still has to be opened;
  // completeGoogleSignIn clears it on success, cancelGoogleSignIn at once.
  if (!pendingGoogle_) return std::nullopt;
  return pendingGoogle_->email;
}

// One request to /auth/google carries up to two proofs: linkPassword adds an auth_key for an
// existing account, and masterPassword adds a register block built from the unlocked local vault.
// If the answer holds the wrapped key this vault already has, the session is adopted directly.
// Otherwise it is parked in pendingGoogle_ for completeGoogleSignIn, which runs at once when
// linkPassword was given.
QCoro::Task<GoogleSignInOutcome> AccountServiceImpl::signInWithGoogle(QString email, QString idToken,
                                                                      std::optional<QString> linkPassword,
                                                                      std::optional<QString> masterPassword,
                                                                      std::optional<QString> totp) {
  co_await whenLoaded();
  // Asked again after later awaits, before sign-in state is written, so that a call which outlived
  // what the guard watches leaves that state alone.
  const LifetimeGuard guard = life_.guard();
  pendingGoogle_.reset();  // a session still pending is dropped without a logout
  Json body{{"id_token", idToken.toStdString()},
            {"device",
             {{"id", state_->deviceId.toStdString()},
              {"name", device_.name.toStdString()},
              {"platform", device_.platform.toStdString()},
              {"store", storeChannelName(channel_).toStdString()}}}};
  if (totp) body["totp"] = totp->toStdString();
  try {
    if (linkPassword) {
      QCoro::Task<Json> asking = api_.post(QStringLiteral("/auth/prelogin"), Json{{"email", email.toStdString()}});
      const Json answer = co_await std::move(asking);
      const KdfParams kdf = preloginKdf(answer);
      // The auth key only matches the account's if it is derived with the account's own salt and
      // costs, hence the prelogin request before it.
      const QByteArray salt = QByteArray::fromBase64(jsonText(answer, "kdf_salt", 256).value_or(QString()).toLatin1());
      QCoro::Task<MasterKeys> deriving = deriveMasterKeys(salt, *linkPassword, kdf);
      MasterKeys keys = co_await std::move(deriving);
      // Only the derived auth key enters the request, never the password itself.
      body["auth_key"] = base64Text(keys.authKey());
      keys.dispose();
    }
    const VaultDocument* document = vault_.document();
    // Without an unlocked local vault there is nothing to register, and masterPassword is ignored.
    if (masterPassword && document && vault_.isUnlocked()) {
      // The register block dereferences both recovery fields, so a vault without them is refused
      // before the costly derivation.
      if (!document->recoveryWrappedVaultKey || !document->recoveryAuthKey) {
        throw AccountException(QStringLiteral("recovery_key_missing"),
                               QStringLiteral("rotate the recovery key before registering"));
      }
      // A copy, because the vault may change or replace its document during the await and leave
      // the pointer stale.
      const VaultDocument snapshot = *document;
      QCoro::Task<MasterKeys> deriving =
          deriveMasterKeys(QByteArray::fromBase64(snapshot.kdfSalt.toLatin1()), *masterPassword, snapshot.kdf);
      MasterKeys keys = co_await std::move(deriving);
      try {
        // Opening the wrapped key proves that masterPassword belongs to this vault: a wrong one
        // throws here, before an auth key that does not fit the vault could be registered. The
        // opened key is not needed and is zeroed at once.
        QByteArray opened = openWrappedVaultKey(keys.wrapKey(), snapshot.wrappedVaultKey, SealAad::vaultKey());
        zeroBytes(opened);
      } catch (...) {
        keys.dispose();
        throw;
      }
      body["register"] = Json{{"auth_key", base64Text(keys.authKey())},
                              {"kdf", snapshot.kdf.toJson()},
                              {"kdf_salt", snapshot.kdfSalt.toStdString()},
                              {"wrapped_vault_key", snapshot.wrappedVaultKey.toStdString()},
                              {"recovery_wrapped_vault_key", snapshot.recoveryWrappedVaultKey->toStdString()},
                              {"recovery_auth_key", snapshot.recoveryAuthKey->toStdString()},
                              {"locale", locale_.toStdString()}};
      keys.dispose();
    }
  } catch (const AccountException& failure) {
    // The prelogin request can already report an unverified address; the status then changes, and
    // the exception still reaches the caller.
    if (failure.code() == QStringLiteral("email_unverified") && !guard.gone()) {
      status_.set(AccountStatus::awaitingEmailVerification);
    }
    throw;
  }

  Json answer;
  std::exception_ptr failed;
  bool unverified = false;
  try {
    QCoro::Task<Json> asking = api_.post(QStringLiteral("/auth/google"), std::move(body));
    answer = co_await std::move(asking);
  } catch (const AccountException& failure) {
    unverified = failure.code() == QStringLiteral("email_unverified");
    failed = std::current_exception();
  }
  if (failed) {
    if (unverified && !guard.gone()) status_.set(AccountStatus::awaitingEmailVerification);
    std::rethrow_exception(failed);
  }
  // Nothing has been stored on this path, so passwordRequired does not mean here that a session is
  // pending.
  if (guard.gone()) co_return GoogleSignInOutcome::passwordRequired;

  const Json user = answer.contains("user") && answer["user"].is_object() ? answer["user"] : Json::object();
  rememberLocale(user);
  const QString accountEmail = jsonText(user, "email").value_or(QString());
  const std::optional<QString> wrapped = jsonText(answer, "wrapped_vault_key");
  const std::optional<QString> access = jsonText(answer, "access_token");
  const std::optional<QString> refresh = jsonText(answer, "refresh_token");
  // All three are needed: the wrapped key to recognise or open the vault, the two tokens for
  // adoptSession.
  if (!wrapped || !access || !refresh) {
    throw AccountException(QStringLiteral("protocol"), QStringLiteral("google answer without session"));
  }
  std::optional<QString> userId;
  if (const auto id = user.find("id"); id != user.end()) {
    // The id may arrive as text or as an integer and is kept as text, so 42 and "42" give the same
    // userId.
    userId = id->is_string()
                 ? jsonText(user, "id", kMaxRowIdLength)
                 : (jsonInteger(*id) ? std::optional<QString>(QString::number(*jsonInteger(*id))) : std::nullopt);
  }
  try {
    assertVaultIsFor(accountEmail, userId);
  } catch (const AccountException&) {
    // Kept and rethrown further down, because C++ forbids co_await inside a catch handler and
    // giveBack has to be awaited first.
    failed = std::current_exception();
  }
  if (failed) {
    QCoro::Task<void> giving = giveBack(*access);
    co_await std::move(giving);
    std::rethrow_exception(failed);
  }

  // Fetched anew, since the pointer taken before the awaits may no longer be valid.
  const VaultDocument* document = vault_.document();
  // Equal wrapped keys on an unlocked vault mean that the account's key is already open here, so
  // no password is asked for. This can be so after a registration, which sent this very wrapped
  // key.
  if (document && vault_.isUnlocked() && document->wrappedVaultKey == *wrapped) {
    // This device already holds the account's vault.
    QCoro::Task<void> resetting = vault_.resetSyncState();
    co_await std::move(resetting);
    if (userId) {
      QCoro::Task<void> binding = vault_.bindAccount(*userId, accountEmail);
      co_await std::move(binding);
    }
    if (guard.gone()) co_return GoogleSignInOutcome::signedIn;
    accountId_ = userId;
    QCoro::Task<void> adopting = adoptSession(*access, accountEmail, *refresh);
    co_await std::move(adopting);
    co_return GoogleSignInOutcome::signedIn;
  }

  pendingGoogle_ = std::make_unique<PendingGoogle>(PendingGoogle{accountEmail, userId, *wrapped, *access, *refresh});
  if (!linkPassword) co_return GoogleSignInOutcome::passwordRequired;
  bool network = false;
  try {
    QCoro::Task<void> completing = completeGoogleSignIn(*linkPassword);
    co_await std::move(completing);
    co_return GoogleSignInOutcome::signedIn;
  } catch (const AccountException& failure) {
    // A "network" failure goes on to the caller, as the password was not the problem. Other
    // account failures end as passwordRequired; after "vault_key_mismatch" the pending session is
    // still there for another try.
    network = failure.code() == QStringLiteral("network");
    if (network) failed = std::current_exception();
  }
  if (failed) std::rethrow_exception(failed);
  co_return GoogleSignInOutcome::passwordRequired;
}

// Opens the pending session's vault key with the account's master password, gives the key material
// to the vault and only then adopts the session. A failure up to that hand-over leaves
// pendingGoogle_ set, so the call can be repeated with another password.
QCoro::Task<void> AccountServiceImpl::completeGoogleSignIn(QString password) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  if (!pendingGoogle_) {
    throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("no pending Google sign-in"));
  }
  // A copy, since a cancel or a new sign-in may clear pendingGoogle_ during the awaits below.
  const PendingGoogle pending = *pendingGoogle_;
  QCoro::Task<Json> asking = api_.post(QStringLiteral("/auth/prelogin"), Json{{"email", pending.email.toStdString()}});
  const Json answer = co_await std::move(asking);
  const KdfParams kdf = preloginKdf(answer);
  const QByteArray salt = QByteArray::fromBase64(jsonText(answer, "kdf_salt", 256).value_or(QString()).toLatin1());
  QCoro::Task<MasterKeys> deriving = deriveMasterKeys(salt, std::move(password), kdf);
  MasterKeys keys = co_await std::move(deriving);
  QByteArray vaultKey;
  try {
    try {
      vaultKey = openWrappedVaultKey(keys.wrapKey(), pending.wrappedVaultKey, SealAad::vaultKey());
    } catch (const VaultException& failure) {
      // A wrong password gets its own account code here, because it concerns the account's vault
      // key and not the local vault; other vault failures pass unchanged.
      if (failure.code() != QStringLiteral("wrong_password")) throw;
      throw AccountException(QStringLiteral("vault_key_mismatch"),
                             QStringLiteral("the account vault key does not open with this password"));
    }
    // Copies of a QByteArray share one buffer, so the vault gets separate bytes that zeroing
    // vaultKey below cannot reach.
    QCoro::Task<void> adopting =
        vault_.adoptKeyMaterial(pending.email, pending.userId, kdf, salt, deepCopy(vaultKey), pending.wrappedVaultKey);
    co_await std::move(adopting);
  } catch (...) {
    // The same clean-up as on the success path, so the derived keys and vaultKey are cleared
    // whichever way this ends.
    keys.dispose();
    zeroBytes(vaultKey);
    throw;
  }
  keys.dispose();
  zeroBytes(vaultKey);
  if (guard.gone()) co_return;
  pendingGoogle_.reset();
  accountId_ = pending.userId;
  QCoro::Task<void> adopting = adoptSession(pending.accessToken, pending.email, pending.refreshToken);
  co_await std::move(adopting);
}

QCoro::Task<void> AccountServiceImpl::cancelGoogleSignIn() {
  co_await whenLoaded();
  // Moved out before the await, so a second cancel finds nothing and does not give the same token
  // back twice.
  std::unique_ptr<PendingGoogle> pending = std::move(pendingGoogle_);
  if (!pending) co_return;
  QCoro::Task<void> giving = giveBack(pending->accessToken);
  co_await std::move(giving);
}

QCoro::Task<bool> AccountServiceImpl::googleLinked() {
  co_await whenLoaded();
  QCoro::Task<Json> asking = api_.get(QStringLiteral("/account"));
  const Json answer = co_await std::move(asking);
  const auto user = answer.find("user");
  if (user == answer.end() || !user->is_object()) co_return false;
  rememberLocale(*user);
  const auto linked = user->find("google_linked");
  // A missing or non-boolean field counts as not linked; the type is tested first because
  // get<bool> throws on any other type.
  co_return linked != user->end() && linked->is_boolean() && linked->get<bool>();
}

QCoro::Task<void> AccountServiceImpl::unlinkGoogle(QString password) {
  co_await whenLoaded();
  QCoro::Task<QByteArray> proving = currentAuthKey(std::move(password));
  QByteArray key = co_await std::move(proving);
  try {
    QCoro::Task<Json> asking = api_.del(QStringLiteral("/account/google"), Json{{"current_auth_key", base64Text(key)}});
    co_await std::move(asking);
  } catch (...) {
    // The auth key is zeroed whether the request succeeds or throws, and the exception goes on to
    // the caller.
    zeroBytes(key);
    throw;
  }
  zeroBytes(key);
}

}  // namespace quorindal
