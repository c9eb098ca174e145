/*
 * Checks how the text of a failed relay connection becomes a reason code, with one table whose
 * rows are each handed to relayReason. The word after "relay " decides: a close is judged by its
 * number, and an error code counts up to its colon, so a message behind it changes nothing. An
 * unknown word gives relay_api_error, while a missing detail, a text without the prefix or an
 * empty rest gives unreachable.
 */
#include "ssh/links/relay_reason.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(RelayReason, EveryRelayTextMapsToItsReasonCode) {
  // Codes are matched whole: "relay relay_unavailable" has its own reason, but "relay unavailable"
  // falls to relay_api_error.
  const struct {
    std::optional<QString> detail;
    const char* reason;
  } cases[] = {
      {std::nullopt, "unreachable"},
      {"relay close 4401", "relay_ticket_refused"},
      {"relay close 4404", "device_not_listening"},
      {"relay close 4408", "relay_no_answer"},
      {"relay close 4429", "relay_too_many"},
      {"relay close  4429 ", "relay_too_many"},  // the code is read trimmed
      {"relay close 1006", "unreachable"},
      {"relay close ", "unreachable"},
      {"relay presence_error no authenticator", "relay_presence_error"},
      {"relay ws timeout", "relay_ws_error"},
      {"relay ws QAbstractSocket: connection refused", "relay_ws_error"},
      {"relay not_listening", "device_not_listening"},
      {"relay not_found: no such device", "device_not_listening"},
      {"relay totp_setup_required: set up two-factor first", "relay_totp_required"},
      {"relay not_confirmed", "relay_not_confirmed"},
      {"relay relay_unavailable", "relay_unavailable"},
      {"relay token_expired", "relay_session_expired"},
      {"relay token_reused", "relay_session_expired"},
      {"relay unauthenticated: sign in again", "relay_session_expired"},
      {"relay invalid_credentials", "relay_session_expired"},
      {"relay network", "relay_network"},
      {"relay network:down", "relay_network"},
      {"relay ticket timeout", "relay_api_error"},  // as text; a time-out kind never asks
      {"relay something_new: odd", "relay_api_error"},
      {"relay ", "unreachable"},
      {"relay unavailable", "relay_api_error"},
      {"connection refused", "unreachable"},
      {"", "unreachable"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relayReason(c.detail), QString::fromLatin1(c.reason)) << c.detail.value_or("<none>").toStdString();
  }
}

}  // namespace
}  // namespace quorindal
