#pragma once

// What the key sheets show under their field: one of their own words, or the vault's failure
// as it came (untranslated, in both languages).

#include <QString>

#include <exception>

namespace quorindal {

class AppLocalizations;

struct KeySheetError {
  enum class Kind { required, unreadableFile, vault, unexpected };
  Kind kind = Kind::required;
  QString raw;  // the vault's text, or the unexpected failure's
  bool operator==(const KeySheetError&) const = default;
};

QString keySheetErrorText(const AppLocalizations& t, const KeySheetError& error);

// A generation failure's text form: "VaultException(locked)", "Unsupported operation: …", or the
// failure's own text.
QString generationFailureText(const std::exception& error);

}  // namespace quorindal
