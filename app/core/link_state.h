#pragma once

#include <QString>

namespace quorindal {

// The state of a session's link. Screens switch on these values; the declaration order is part of the contract.
enum class LinkState { connecting, connected, reconnecting, offline, failed, closed };

// The bare value name ("connected"), as the connection log writes it.
QString linkStateName(LinkState state);
// "LinkState." and the value name.
QString toString(LinkState state);

}  // namespace quorindal
