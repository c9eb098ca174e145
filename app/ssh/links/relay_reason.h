#pragma once

#include <QString>

#include <optional>

namespace quorindal {

// The reason code of a failed relay connection, read from the connector's detail text ("relay
// close 4429", "relay not_confirmed", "relay ws …", "relay token_expired: …"). No detail, a
// close code without a meaning of its own, or a text that is not a relay text: "unreachable".
QString relayReason(const std::optional<QString>& detail);

}  // namespace quorindal
