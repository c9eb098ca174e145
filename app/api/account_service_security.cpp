// Two-factor authentication, recovery with the recovery key, renewal of the recovery key and
// the server side of a master-password change.

#include "api/account_service_impl.h"
#include "api/account_wire.h"
#include "api/api_client.h"
#include "api/recovery_actions.h"
#include "core/crypto/bytes.h"
#include "core/crypto/recovery_key.h"
#include "core/crypto/seal.h"
#include "vault/local_vault.h"
#include "vault/password_change.h"
#include "vault/vault_exception.h"
#include "vault/vault_sealing.h"

namespace quorindal {
namespace {

// Reads a flag of the answer's "user" object, with false for anything absent or of the wrong type,
// so an odd answer does not throw here.
bool userFlag(const Json& answer, const char* key) {
  const auto user = answer.find("user");
  if (user == answer.end() || !user->is_object()) return false;
  const auto flag = user->find(key);
  return flag != user->end() && flag->is_boolean() && flag->get<bool>();
}

}  // namespace

QCoro::Task<bool> AccountServiceImpl::totpEnabled() {
  co_await whenLoaded();
  QCoro::Task<Json> asking = api_.get(QStringLiteral("/account"));
  const Json answer = co_await std::move(asking);
  // The same answer also carries the user's locale, so accountLocale_ is refreshed without a
  // request of its own.
  if (const auto user = answer.find("user"); user != answer.end() && user->is_object()) rememberLocale(*user);
  co_return userFlag(answer, "totp_enabled");
}

// The password is proved against the unlocked vault first, so a wrong one never reaches the
// server. The pair returned is the URL first, then the secret, and an answer with only one of them
// is refused as a whole.
QCoro::Task<std::pair<QString, QString>> AccountServiceImpl::totpEnable(QString password) {
  co_await whenLoaded();
  QCoro::Task<QByteArray> proving = currentAuthKey(std::move(password));
  QByteArray key = co_await std::move(proving);
  Json answer;
  try {
    QCoro::Task<Json> asking =
        api_.post(QStringLiteral("/account/totp/enable"), Json{{"current_auth_key", base64Text(key)}}, true);
    answer = co_await std::move(asking);
  } catch (...) {
    zeroBytes(key);
    throw;
  }
  zeroBytes(key);
  const std::optional<QString> secret = jsonText(answer, "secret", 256);
  const std::optional<QString> url = jsonText(answer, "otpauth_url", 2048);
  if (!secret || !url) throw AccountException(QStringLiteral("protocol"), QStringLiteral("enrolment without secret"));
  co_return std::make_pair(*url, *secret);
}

QCoro::Task<QStringList> AccountServiceImpl::totpConfirm(QString code) {
  co_await whenLoaded();
  QCoro::Task<Json> asking =
      api_.post(QStringLiteral("/account/totp/confirm"), Json{{"code", code.toStdString()}}, true);
  const Json answer = co_await std::move(asking);
  const auto codes = answer.find("recovery_codes");
  // An array of 100 codes passes and one of 101 is refused; an empty array gives an empty list.
  if (codes == answer.end() || !codes->is_array() || codes->size() > 100) {
    throw AccountException(QStringLiteral("protocol"), QStringLiteral("no recovery codes"));
  }
  QStringList list;
  for (const Json& one : *codes) {
    // One bad entry rejects the whole answer, so the user is not shown an incomplete set as if it
    // were all of them. The limit of 256 counts UTF-8 bytes, not characters.
    if (!one.is_string() || one.get_ref<const std::string&>().size() > 256) {
      throw AccountException(QStringLiteral("protocol"), QStringLiteral("no recovery codes"));
    }
    list.append(QString::fromStdString(one.get<std::string>()));
  }
  co_return list;
}

// Takes both proofs, a current code and the password. The password is checked locally first, and
// the derived key is zeroed whether or not the request succeeds.
QCoro::Task<void> AccountServiceImpl::totpDisable(QString code, QString password) {
  co_await whenLoaded();
  QCoro::Task<QByteArray> proving = currentAuthKey(std::move(password));
  QByteArray key = co_await std::move(proving);
  try {
    QCoro::Task<Json> asking =
        api_.post(QStringLiteral("/account/totp/disable"),
                  Json{{"current_auth_key", base64Text(key)}, {"code", code.toStdString()}}, true);
    co_await std::move(asking);
  } catch (...) {
    zeroBytes(key);
    throw;
  }
  zeroBytes(key);
}

QCoro::Task<void> AccountServiceImpl::recoverStart(QString email) {
  co_await whenLoaded();
  QCoro::Task<Json> asking = api_.post(QStringLiteral("/auth/recover/start"), Json{{"email", email.toStdString()}});
  co_await std::move(asking);
}

// Recovers in two requests. The first proves the recovery key and brings back the vault key
// wrapped under it; the second stores the same vault key wrapped under the new password. A normal
// login follows. The vault key itself does not change, only its wrapping does.
QCoro::Task<void> AccountServiceImpl::recoverFinish(QString code, QString email, QString newPassword,
                                                    QString recoveryKey) {
  co_await whenLoaded();
  // Checked before any request, so that a device holding another account's data does not reset
  // this one's password. No account id is known yet, so the address decides.
  assertVaultIsFor(email);
  QByteArray recovery = parseRecoveryKey(recoveryKey);  // a malformed key fails before any request
  // Two keys under different labels: the first is sent as proof, the second stays on the device.
  // HKDF is one-way, so the server cannot get from the proof to the key that opens the vault key.
  QByteArray recoveryAuth = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryAuthLabel));
  QByteArray recoveryWrap = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryWrapLabel));
  zeroBytes(recovery);
  QByteArray vaultKey;
  // Covers success and failure alike. Buffers already zeroed on the way may be zeroed again
  // without harm.
  const auto wipe = [&] {
    zeroBytes(recoveryAuth);
    zeroBytes(recoveryWrap);
    zeroBytes(vaultKey);
  };
  try {
    QCoro::Task<Json> finishing =
        api_.post(QStringLiteral("/auth/recover/finish"), Json{{"email", email.toStdString()},
                                                               {"code", code.toStdString()},
                                                               {"recovery_auth_key", base64Text(recoveryAuth)}});
    const Json answer = co_await std::move(finishing);
    zeroBytes(recoveryAuth);
    const std::optional<QString> wrapped = jsonText(answer, "recovery_wrapped_vault_key");
    if (!wrapped) throw AccountException(QStringLiteral("protocol"), QStringLiteral("answer without recovery key"));
    const auto token = answer.find("recover_token");
    // Handed back in the reset request just as it came, whatever its JSON type; a missing token is
    // sent as null.
    const Json recoverToken = token == answer.end() ? Json(nullptr) : *token;
    try {
      // A failed opening is reported as invalid credentials, so the caller sees a wrong recovery
      // key rather than a vault error.
      vaultKey = openWrappedVaultKey(recoveryWrap, *wrapped, SealAad::vaultKeyRecovery());
    } catch (const VaultException&) {
      throw AccountException(QStringLiteral("invalid_credentials"),
                             QStringLiteral("recovery key does not open the vault"));
    }
    zeroBytes(recoveryWrap);

    // A new salt and the present default parameters, so nothing from the old password's derivation
    // is carried on.
    const QByteArray salt = randomBytes(16);
    const KdfParams kdf = LocalVault::defaultKdf();
    QCoro::Task<MasterKeys> deriving = deriveMasterKeys(salt, std::move(newPassword), kdf);
    MasterKeys keys = co_await std::move(deriving);
    try {
      // Sealed under a different associated-data label than the recovery copy opened above, which
      // keeps the two wrappings from being taken for each other.
      const QString newWrapped = seal(keys.wrapKey(), vaultKey, SealAad::vaultKey());
      QCoro::Task<Json> resetting =
          api_.post(QStringLiteral("/auth/recover/reset"), Json{{"recover_token", recoverToken},
                                                                {"auth_key", base64Text(keys.authKey())},
                                                                {"kdf", kdf.toJson()},
                                                                {"kdf_salt", base64Text(salt)},
                                                                {"wrapped_vault_key", newWrapped.toStdString()}});
      co_await std::move(resetting);
      // The reset is done: the account now opens with the new password, whatever follows.
      QCoro::Task<void> logging =
          login(deepCopy(keys.authKey()), email, kdf, salt, std::nullopt, deepCopy(keys.wrapKey()));
      co_await std::move(logging);
    } catch (...) {
      keys.dispose();
      throw;
    }
    keys.dispose();
  } catch (...) {
    wipe();
    throw;
  }
  wipe();
}

// The password is checked before the vault is touched, so a wrong one leaves the old recovery key
// in force. Only then is the key renewed locally and, when signed in, uploaded.
QCoro::Task<QString> AccountServiceImpl::rotateRecoveryKey(QString password) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QByteArray> proving = currentAuthKey(std::move(password));
  QByteArray key = co_await std::move(proving);
  QString printed;
  try {
    QCoro::Task<QString> rotating = vault_.rotateRecoveryKey();
    printed = co_await std::move(rotating);
  } catch (...) {
    zeroBytes(key);
    throw;
  }
  // Without a signed-in account the renewal is local only, and that counts as success.
  if (guard.gone() || status_.value() != AccountStatus::signedIn) {
    zeroBytes(key);
    co_return printed;
  }
  const VaultDocument* document = vault_.document();
  // Built once, before the loop: the retries need neither the derived key, which can be zeroed
  // now, nor the vault document, which may change during the pauses.
  const Json body{{"current_auth_key", base64Text(key)},
                  {"recovery_wrapped_vault_key", document->recoveryWrappedVaultKey.value_or(QString()).toStdString()},
                  {"recovery_auth_key", document->recoveryAuthKey.value_or(QString()).toStdString()}};
  zeroBytes(key);
  // The new key already is the only one that opens this vault's recovery material: a failed
  // upload must not lose it. It is tried again, then handed back with the failure.
  for (int attempt = 1;; ++attempt) {
    try {
      QCoro::Task<Json> uploading = api_.post(QStringLiteral("/account/recovery-key"), body, true);
      co_await std::move(uploading);
      co_return printed;
    } catch (const AccountException& failure) {
      if (attempt >= kRecoveryUploadAttempts || guard.gone()) {
        throw RecoveryUploadFailed(printed, failure.code(), failure.message());
      }
    }
    // Stands outside the handler because C++ does not allow co_await inside a catch block.
    SleepAwaiter pause = sleepFor(clock_, std::chrono::seconds(2));
    co_await pause;
    if (guard.gone()) throw RecoveryUploadFailed(printed, QStringLiteral("network"));
  }
}

// Runs as the vault's password-change hook. When not signed in it finishes without a request, so
// the change stays local; a failed request throws back into the vault.
QCoro::Task<void> AccountServiceImpl::forwardPasswordChange(const PasswordChangeMaterial& material) {
  if (status_.value() != AccountStatus::signedIn) co_return;
  // Everything needed from material is copied into the body before the first suspension, so the
  // reference is not read after it.
  Json body{{"current_auth_key", base64Text(material.currentAuthKey())},
            {"auth_key", base64Text(material.authKey())},
            {"kdf", material.kdf().toJson()},
            {"kdf_salt", base64Text(material.kdfSalt())},
            {"wrapped_vault_key", material.wrappedVaultKey().toStdString()},
            {"revoke_others", material.options().revokeOtherDevices}};
  // Left out altogether when no code was given, rather than sent as null or as an empty text.
  if (material.options().totp) body["totp"] = material.options().totp->toStdString();
  QCoro::Task<Json> sending = api_.post(QStringLiteral("/account/password"), std::move(body), true);
  co_await std::move(sending);
}

}  // namespace quorindal
