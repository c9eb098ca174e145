#pragma once

// The one bundle through which screens reach the engine; the providers expose its fields one by
// one. Optional fields are null when this build has no such capability, and `absent` says why.

#include "core/engine/engine.h"
#include "core/notifier.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AccountService;
class AppLocalizations;
class ConnectionLog;
class FilesService;
class GoogleSignInActions;
class KeyInstaller;
class LocalShareActions;
class McpRelayActions;
class PresenceConfirmer;
class RecoveryActions;
class RemoteAccessActions;
class SessionLinker;
class SessionManager;
class TerminalSession;
class TotpActions;
class VaultRepository;

// The file browser of an engine session.
using SftpFactory = std::function<std::shared_ptr<FilesService>(TerminalSession&)>;

struct EngineServices {
  VaultRepository* vault = nullptr;
  AccountService* account = nullptr;
  SessionManager* sessions = nullptr;
  ConnectionLog* connectionLog = nullptr;
  SessionLinker* sessionLinker = nullptr;
  std::function<void()> onAppPaused;   // none: callers pause the session manager themselves
  std::function<void()> onAppResumed;  // none: callers resume the session manager themselves
  // Puts another language in effect for the engine's own texts; none: they keep theirs.
  std::function<void(const AppLocalizations&)> setLanguage;
  SftpFactory sftpFactory;
  TotpActions* totp = nullptr;
  RecoveryActions* recovery = nullptr;
  KeyInstaller* keyInstaller = nullptr;
  GoogleSignInActions* googleSignIn = nullptr;
  LocalShareActions* localShare = nullptr;
  McpRelayActions* mcpRelay = nullptr;
  RemoteAccessActions* remoteAccess = nullptr;
  PresenceConfirmer* presenceConfirmer = nullptr;

  // Why the vault file could not be read at start; never null in a built bundle.
  const Notifier<std::optional<QString>>* vaultLoadFailure = nullptr;
  // Renames that unreadable file beside itself so that a new vault can be made; answers its new
  // path. None in a bundle without a vault file.
  std::function<QCoro::Task<QString>()> setVaultFileAside;
  // The fields above that are null, and why.
  QList<AbsentService> absent;
  // Keeps the objects behind the pointers alive for as long as the bundle is held.
  std::shared_ptr<void> owner;

  // The bundle of the real engine.
  static EngineServices of(std::shared_ptr<Engine> engine);
};

}  // namespace quorindal
