#pragma once

// The MCP connector in the state container: its controller, and whether it runs on this device.

#include "core/notifier.h"
#include "ui/app/mcp_relay_controller.h"
#include "ui/app/provider_container.h"

namespace quorindal {

// The connector's controller; it reads the relay calls, vault, sessions, log, notices and device
// settings from the container each time it needs them.
extern const Provider<McpRelayController> mcpRelayControllerProvider;
// False only where the connector must never run (tests override it).
extern const Provider<bool> mcpRelaySupportedProvider;
// Supported, with relay calls, signed in, and "answer Claude" on for this device; follows each.
extern const Provider<Notifier<bool>> mcpRelayEnabledProvider;

// The address the user pastes into Claude: the account server's, with the path "/mcp".
extern const Provider<QString> mcpConnectorAddressProvider;
// The account's grants; empty without relay calls or while signed out. Invalidated after every
// revocation, approval or refusal.
extern const Provider<Notifier<std::optional<QList<McpGrantInfo>>>> mcpGrantsProvider;
// Why the last fetch of the grants failed; none after a success.
extern const Provider<Notifier<std::optional<QString>>> mcpGrantsErrorProvider;

}  // namespace quorindal
