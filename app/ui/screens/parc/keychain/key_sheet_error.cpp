/*
 * Turns failures into the text a key sheet shows: one function maps an error kind to translated
 * words or passes its raw text through, the other flattens a caught exception into an untranslated
 * string.
 */
#include "ui/screens/parc/keychain/key_sheet_error.h"

#include "l10n/app_localizations.h"
#include "ui/screens/parc/keychain/keychain_texts.h"
#include "vault/vault_exception.h"

#include <stdexcept>

namespace quorindal {

QString keySheetErrorText(const AppLocalizations& t, const KeySheetError& error) {
  switch (error.kind) {
    case KeySheetError::Kind::required:
      return t.text(keychain_texts::required);
    case KeySheetError::Kind::unreadableFile:
      return t.text(keychain_texts::unreadableFile);
    case KeySheetError::Kind::unexpected:
      return t.text(keychain_texts::somethingWentWrong, {{"detail", error.raw}});
    // Leaves the switch for the raw text below. Without a default case, compilers can warn about a
    // kind that is not handled.
    case KeySheetError::Kind::vault:
      break;
  }
  return error.raw;
}

QString generationFailureText(const std::exception& error) {
  // Tested first, so that a vault failure is told by its code and not by what().
  if (const auto* vault = dynamic_cast<const VaultException*>(&error)) {
    return QStringLiteral("VaultException(") + vault->code() + QLatin1Char(')');
  }
  // The key engine refuses an algorithm it does not generate with a logic error.
  if (dynamic_cast<const std::logic_error*>(&error)) {
    return QStringLiteral("Unsupported operation: ") + QString::fromUtf8(error.what());
  }
  return QString::fromUtf8(error.what());
}

}  // namespace quorindal
