#pragma once

// The one navigation state of the application: every navigating screen calls these
// operations, the shell lays itself out from state(). Each operation publishes a new NavState
// built from the current one; none waits or fails. Not persisted: a restart starts afresh.

#include "core/notifier.h"
#include "ui/app/nav_state.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace quorindal {

class NavController : public QObject {
  Q_OBJECT

 public:
  // Starts at `initial`, the start table's state unless given.
  explicit NavController(NavState initial = {}, QObject* parent = nullptr);

  const Notifier<NavState>& state() const { return state_; }
  const NavState& current() const { return state_.value(); }

  // The main area. The four below keep the side panels as they are.
  void openSession(const QString& id);
  void openEditor(const std::optional<QString>& id = std::nullopt);
  void openData(const std::optional<QString>& connectionId = std::nullopt);
  void openBrowser();
  // Without a section: the current hosts section, else the one last shown (hosts at first).
  // These three keep phoneSessionOpen as it is.
  void openParc(std::optional<ParcSection> section = std::nullopt);
  void openVault();
  void openSettings();

  // Side panels: files and assistant never open together; full-screen files implies open files.
  void setSftp(bool open);
  void toggleSftp();
  void setFilesFullscreen(bool on);
  void toggleFilesFullscreen();
  void revealInFiles(const QString& path);
  // True once for each reveal request: the files pane it opened takes it up, a pane opened later
  // does not take up an old one.
  bool takeFilesReveal(int serial);
  void setAssistant(bool open);
  void toggleAssistant();

  // None clears the split partner.
  void splitWith(const std::optional<QString>& id);
  void toggleRail();
  void closePhoneSession();
  void setPhoneTab(PhoneTab tab);

  // A terminal session closed; `openIds` are the sessions still open, in their order.
  void sessionGone(const QString& id, const QStringList& openIds);
  // An editor session closed; `openIds` are the terminal sessions still open, in their order.
  void editorGone(const QString& id, const QStringList& openIds);

 private:
  void publish(NavState next);
  void change(const NavState::Changes& changes) { publish(current().copyWith(changes)); }

  Notifier<NavState> state_;
  int filesRevealTaken_ = 0;
  // Where the Library was left, so coming back from a session or a page shows it again.
  ParcSection lastParcSection_ = ParcSection::hosts;
};

}  // namespace quorindal
