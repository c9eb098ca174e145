#pragma once

// The window's content once the engine runs: the state container, the catalogue and the theme
// that this device's settings choose, and under them the update checks around the adaptive shell.

#include <QWidget>

namespace quorindal {

class AdaptiveShell;
class AppUpdatesHost;
class ProviderContainer;

class ShellRoot : public QWidget {
  Q_OBJECT

 public:
  explicit ShellRoot(ProviderContainer& container, QWidget* parent = nullptr);
  AdaptiveShell* shell() const { return shell_; }
  AppUpdatesHost* updates() const { return updates_; }

 private:
  AdaptiveShell* shell_;
  AppUpdatesHost* updates_;
};

}  // namespace quorindal
