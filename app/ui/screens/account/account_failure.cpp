/*
 * Turns a caught exception into a small kind-and-code value, then that value into a localized
 * sentence. Keeping the two steps apart lets a screen test for a particular failure before
 * choosing what to show.
 */
#include "ui/screens/account/account_failure.h"

#include "api/account_exception.h"
#include "l10n/app_localizations.h"
#include "ui/screens/account/account_texts.h"
#include "vault/vault_exception.h"

namespace quorindal {

using namespace account_texts;

// The specific types are tried before the general coded one, so their kind is kept. An exception
// without a code puts its what() text in the code field, which accountMessage later shows as the
// detail.
AccountFailure accountFailureOf(const std::exception& failure) {
  if (const auto* account = dynamic_cast<const AccountException*>(&failure)) {
    return {AccountFailure::Kind::account, account->code()};
  }
  if (const auto* vault = dynamic_cast<const VaultException*>(&failure)) {
    return {AccountFailure::Kind::vault, vault->code()};
  }
  if (const auto* coded = dynamic_cast<const CodedException*>(&failure)) {
    return {AccountFailure::Kind::other, coded->code()};
  }
  return {AccountFailure::Kind::other, QString::fromUtf8(failure.what())};
}

// The kind is compared as well as the code, so the vault's similar "other_account" failure does
// not count.
bool isDeviceOtherAccount(const AccountFailure& failure) {
  return failure.kind == AccountFailure::Kind::account && failure.code == QLatin1String("device_other_account");
}

QString accountMessage(const AppLocalizations& t, const AccountFailure& failure) {
  const QString& code = failure.code;
  switch (failure.kind) {
    case AccountFailure::Kind::account:
      if (code == QLatin1String("invalid_credentials")) return t.text(wrongCredentials);
      // A missing code and a wrong one get the same sentence.
      if (code == QLatin1String("totp_required") || code == QLatin1String("totp_invalid")) {
        return t.text(codeRequired);
      }
      if (code == QLatin1String("rate_limited")) return t.text(rateLimited);
      if (code == QLatin1String("network")) return t.text(networkUnavailable);
      if (code == QLatin1String("validation_failed")) return t.text(required);
      if (code == QLatin1String("totp_setup_required")) return t.text(totpSetupRequired);
      if (code == QLatin1String("device_other_account")) return t.text(otherAccountData);
      break;
    case AccountFailure::Kind::vault:
      // A master password typed in a dialog that does not open the vault has no words of its
      // own here: every vault failure but another account's data reads as the locked vault's.
      if (code == QLatin1String("other_account")) return t.text(otherAccountData);
      return t.text(vaultLocked);
    // accountFailureOf never yields this kind, so a caller has to build it; its code is ignored.
    case AccountFailure::Kind::invalidEmail:
      return t.text(invalidEmail);
    case AccountFailure::Kind::other:
      break;
  }
  // Also reached by account codes not matched above: an unlisted "some_code" appears as the
  // detail.
  return t.text(somethingWentWrong, {{"detail", code}});
}

}  // namespace quorindal
