#pragma once

// The one bundle through which screens reach the engine; the providers expose its fields one by
// one. Its services are listed in engine_service_list.h; one that this build lacks is null and
// `absent` says why.

#include "core/notifier.h"
#include "engine/engine.h"
#include "engine/engine_service_list.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class FilesService;
class TerminalSession;

// The file browser of an engine session.
using SftpFactory = std::function<std::shared_ptr<FilesService>(TerminalSession&)>;

struct EngineServices {
  // One field per row of engine_service_list.h: `vault`, `account`, `sessions`, `connectionLog` …
#define QUORINDAL_SERVICE_FIELD(field, Type, ...) Type* field = nullptr;
  QUORINDAL_ENGINE_SERVICES(QUORINDAL_SERVICE_FIELD)
#undef QUORINDAL_SERVICE_FIELD

  std::function<void()> onAppPaused;   // none: callers pause the session manager themselves
  std::function<void()> onAppResumed;  // none: callers resume the session manager themselves
  // Puts another language in effect for the engine's own texts; none: they keep theirs.
  std::function<void(const AppLocalizations&)> setLanguage;
  SftpFactory sftpFactory;

  // Why the vault file could not be read at start; never null in a built bundle.
  const Notifier<std::optional<QString>>* vaultLoadFailure = nullptr;
  // Renames that unreadable file beside itself so that a new vault can be made; answers its new
  // path. None in a bundle without a vault file.
  std::function<QCoro::Task<QString>()> setVaultFileAside;
  // The services and the file browser that are null, and why.
  QList<AbsentService> absent;
  // Keeps the objects behind the pointers alive for as long as the bundle is held.
  std::shared_ptr<void> owner;

  // The bundle of the real engine.
  static EngineServices of(std::shared_ptr<Engine> engine);
};

}  // namespace quorindal
