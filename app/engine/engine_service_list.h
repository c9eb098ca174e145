#pragma once

// The services of the engine bundle, in one list. Each row makes a field of EngineServices, says
// what the real engine puts there (EngineServices::of; a service the engine gives as null goes on
// the bundle's `absent` list with the row's reason) and makes the provider screens read it through
// (ui/app/providers.h). Registering a service with the engine is one row here; building it is the
// engine's (Engine::start).
//
//   SERVICE(field, type, provider, may be none, what the engine `e` (or the bundle's adapters,
//           `owner`) gives, why it may be absent)
//
// A provider that may be none yields null without its service; any other one throws
// ProviderUnavailable with the reason.

namespace quorindal {

class AccountService;
class ConnectionLog;
class GoogleSignInActions;
class KeyInstaller;
class LocalShareActions;
class McpRelayActions;
class PresenceConfirmer;
class RecoveryActions;
class RemoteAccessActions;
class SessionLinker;
class SessionManager;
class TotpActions;
class VaultRepository;

}  // namespace quorindal

#define QUORINDAL_NO_ACCOUNT                                                                                 \
  "the account and sync subsystem is not built (no HTTP client, account-state store, API client or account " \
  "service): no sign-in and no sync; the signed-in flag stays false and this device has no account id"
#define QUORINDAL_NO_LOCAL_SHARE \
  "this computer runs no local terminals, so there is nothing to share and no remote access"
#define QUORINDAL_NO_REMOTE_ACCESS                                                            \
  "sharing this computer is not built (no publisher of its terminals): this computer is not " \
  "shared and remote access cannot be turned on"

// clang-format off
#define QUORINDAL_ENGINE_SERVICES(SERVICE)                                                                                                     \
  SERVICE(vault,             VaultRepository,     vaultProvider,             false, &e->vault(),            "")                                \
  SERVICE(account,           AccountService,      accountProvider,           false, e->account(),           QUORINDAL_NO_ACCOUNT)              \
  SERVICE(sessions,          SessionManager,      sessionManagerProvider,    false, &e->sessions(),         "")                                \
  SERVICE(connectionLog,     ConnectionLog,       connectionLogProvider,     false, &e->connectionLog(),    "")                                \
  SERVICE(sessionLinker,     SessionLinker,       sessionLinkerProvider,     true,  e->sessionLinker(),     QUORINDAL_NO_REMOTE_ACCESS)        \
  SERVICE(totp,              TotpActions,         totpActionsProvider,       true,  owner->totp.get(),      QUORINDAL_NO_ACCOUNT)              \
  SERVICE(recovery,          RecoveryActions,     recoveryActionsProvider,   true,  &owner->recovery,       QUORINDAL_NO_ACCOUNT)              \
  SERVICE(keyInstaller,      KeyInstaller,        keyInstallerProvider,      true,  e->keyInstaller(),      "")                                \
  SERVICE(googleSignIn,      GoogleSignInActions, googleSignInProvider,      true,  nullptr,                QUORINDAL_NO_ACCOUNT)              \
  SERVICE(localShare,        LocalShareActions,   localShareProvider,        true,  e->localShareActions(), QUORINDAL_NO_LOCAL_SHARE)        \
  SERVICE(mcpRelay,          McpRelayActions,     mcpRelayActionsProvider,   true,  e->mcpRelay(),          "the MCP connector needs the API client")  \
  SERVICE(remoteAccess,      RemoteAccessActions, remoteAccessProvider,      true,  e->remoteAccess(),     QUORINDAL_NO_LOCAL_SHARE)        \
  SERVICE(presenceConfirmer, PresenceConfirmer,   presenceConfirmerProvider, true,  e->presenceConfirmer(), QUORINDAL_NO_REMOTE_ACCESS)
// clang-format on
