#include "ui/app/editor_providers.h"

#include "engine/engine_services.h"
#include "engine/engine_sftp_for.h"
#include "ssh/files/files_service.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/local_prefs.h"
#include "ui/app/nav_controller.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/integration/file_manager_reveal.h"
#include "ui/screens/editor/code_editor_library.h"

#include <QSysInfo>

namespace quorindal {

const Provider<CodeEditorLibrary> codeEditorLibraryProvider("codeEditorLibraryProvider", [](ProviderRef&) {
  return std::make_shared<CodeEditorLibrary>();
});

const Provider<EditorWorkspaces> editorWorkspacesProvider("editorWorkspacesProvider", [](ProviderRef& ref) {
  const std::shared_ptr<CodeEditorLibrary> library = ref.read(codeEditorLibraryProvider);
  return std::make_shared<EditorWorkspaces>(
      [library](const QString& text, int indentSize) { return library->newEditingController(text, indentSize); });
});

const Provider<EditorSessions> editorSessionsProvider("editorSessionsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<EditorWorkspaces> workspaces = ref.read(editorWorkspacesProvider);
  ProviderContainer& container = ref.container();
  // Read when needed: the model outlives rebuilds of the engine's providers.
  auto browsers = [&container](TerminalSession& terminal) -> std::shared_ptr<FilesService> {
    const std::shared_ptr<SftpFactory> factory = container.read(sftpFactoryProvider);
    return (*factory)(terminal);
  };
  auto gone = [&container](const QString& id) {
    QStringList open;
    try {
      for (const TerminalSessionPtr& session : container.read(sessionsProvider)->value()) {
        if (session) open << session->id();
      }
    } catch (const std::exception&) {
      open.clear();
    }
    container.read(navProvider)->editorGone(id, open);
  };
  return std::shared_ptr<EditorSessions>(new EditorSessions(*workspaces, browsers, gone),
                                         [workspaces](EditorSessions* sessions) { delete sessions; });
});

const Provider<EditorLocalRecents> editorLocalRecentsProvider("editorLocalRecentsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  return std::shared_ptr<EditorLocalRecents>(new EditorLocalRecents(*prefs),
                                             [prefs](EditorLocalRecents* recents) { delete recents; });
});

const Provider<EditorFavorites> editorFavoritesProvider("editorFavoritesProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<SettingsController> settings = ref.watch(settingsProvider);
  return std::shared_ptr<EditorFavorites>(new EditorFavorites(*prefs, *settings),
                                          [prefs, settings](EditorFavorites* favorites) { delete favorites; });
});

const Provider<bool> localEditorSupportedProvider("localEditorSupportedProvider",
                                                  [](ProviderRef&) { return std::make_shared<bool>(true); });

QString machineNameFrom(const QString& hostName) {
  if (hostName.isEmpty()) return QStringLiteral("Local");
  const QString ending = QStringLiteral(".local");
  if (hostName.endsWith(ending) && hostName.size() > ending.size()) return hostName.chopped(ending.size());
  return hostName;
}

const Provider<QString> localMachineNameProvider("localMachineNameProvider", [](ProviderRef&) {
  return std::make_shared<QString>(machineNameFrom(QSysInfo::machineHostName()));
});

const Provider<LocalReveal> localRevealProvider("localRevealProvider", [](ProviderRef& ref) {
  const std::shared_ptr<UrlOpener> opener = ref.watch(urlOpenerProvider);
  return std::make_shared<LocalReveal>(
      [opener](QString path) { return revealInFileManager(std::move(path), *opener); });
});

const Provider<LocalFilesFactory> localEditorBrowserProvider("localEditorBrowserProvider", [](ProviderRef&) {
  return std::make_shared<LocalFilesFactory>([] { return localDiskFiles(); });
});

int unsavedEditorFiles(ProviderContainer& container) {
  if (!container.isBuilt(editorSessionsProvider)) return 0;
  int dirty = 0;
  for (const EditorSessionPtr& session : container.read(editorSessionsProvider)->value()) dirty += session->dirtyTabs();
  return dirty;
}

}  // namespace quorindal
