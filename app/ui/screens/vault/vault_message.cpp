/*
 * Turns an exception into a message for the user, preferring a coded failure's code to its plain
 * text.
 */
#include "ui/screens/vault/vault_message.h"

#include "core/coded_exception.h"

namespace quorindal {

ScreenMessage somethingWentWrongMessage(const std::exception& failure) {
  if (const auto* coded = dynamic_cast<const CodedException*>(&failure)) {
    return {VaultMessage::somethingWentWrong, coded->code()};
  }
  return {VaultMessage::somethingWentWrong, QString::fromUtf8(failure.what())};
}

}  // namespace quorindal
