#pragma once

// The window's content once the engine runs: the state container, the catalogue and the theme
// that this device's settings choose; under them the update checks around the application root,
// which shows the first-run and unlock screens or the adaptive shell.

#include <QWidget>

namespace quorindal {

class AdaptiveShell;
class AppRoot;
class AppUpdatesHost;
class ProviderContainer;

class AppLocalizations;

class ShellRoot : public QWidget {
  Q_OBJECT

 public:
  explicit ShellRoot(ProviderContainer& container, QWidget* parent = nullptr);
  AppRoot* appRoot() const;
  // The shell while the root shows it, else null.
  AdaptiveShell* shell() const;
  AppUpdatesHost* updates() const { return updates_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void installLanguage();
  void installStateOnWindow();
  void bindQuitShortcut();

  ProviderContainer& container_;
  AppUpdatesHost* updates_;
  const AppLocalizations* language_ = nullptr;
};

}  // namespace quorindal
