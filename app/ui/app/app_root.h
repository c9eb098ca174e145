#pragma once

// The top of the view tree: the listener of export files opened by the system around the screen
// choice (first run, onboarding, unlock, a damaged vault file, or the shell).

#include "api/account_service.h"
#include "ui/app/root_screen.h"
#include "ui/widgets/vo_surface.h"

#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

namespace quorindal {

// Makes the shell under `parent`.
using ShellFactory = std::function<QWidget*(QWidget* parent)>;

// Drawn on the theme's background colour, under every screen it shows.
class AppRoot : public VoSurface {
  Q_OBJECT

 public:
  AppRoot(ShellFactory shell, QWidget* parent);

  std::optional<RootScreen> screen() const { return shown_; }
  QWidget* current() const { return current_; }

 private:
  void choose();
  void prepareShell(RootScreen screen);
  void makePreparedShell();
  QWidget* build(RootScreen screen);

  ShellFactory shell_;
  RootInputs inputs_;
  std::optional<AccountStatus> account_;
  std::optional<RootScreen> shown_;
  QStackedWidget* stack_;
  QWidget* current_ = nullptr;
  QWidget* prepared_ = nullptr;  // the shell made, hidden, while the unlock derives the key
  bool preparing_ = false;
};

// The root view of a window whose state and language scopes are installed: the listener of
// opened export files holding the AppRoot.
QWidget* buildRootView(ShellFactory shell, QWidget* parent);

}  // namespace quorindal
