#pragma once

// The program's side of the method channel "quorindal/desktop". It keeps the entries the library
// sends for the dock menu, carries the library's answer to a pending quit, and ends the program
// when the library says so. Linux has no dock: the entries and the two flags are kept (the quit
// decision reads the flags), and the library's tray menu, which holds the same entries with Show
// and Quit, is where a Linux user finds them. dockMenu() still builds the menu the entries make.

#include "ui/integration/method_channel.h"

#include <QList>
#include <QObject>
#include <QVariantMap>

#include <memory>

class QMenu;

namespace quorindal {

class AppDelegate;

class DesktopChannel : public QObject {
  Q_OBJECT

 public:
  // Makes the one instance on the program's side of `side` and installs its handler.
  static DesktopChannel& registerWith(MethodChannelSide& side, AppDelegate& delegate);
  // The instance, or null before registerWith.
  static DesktopChannel* shared();

  ~DesktopChannel() override;

  // Answers one call of the library.
  MethodAnswer handle(const MethodCall& call);

  const QList<QVariantMap>& items() const { return items_; }
  bool isReady() const { return isReady_; }
  bool quitConfirmed() const { return quitConfirmed_; }

  // A new menu of the kept entries: separators, disabled headers, tool tips from the subtitles
  // (never for editors); choosing an enabled entry brings the window to the front and sends
  // "activate" with its key.
  std::unique_ptr<QMenu> dockMenu();
  // An entry of that key was chosen.
  void activate(const QString& key);

  // Calls towards the library; nobody waits for their answer.
  void sendQuitRequested();
  void sendReopen();

 private:
  DesktopChannel(MethodChannelSide& side, AppDelegate& delegate);

  MethodChannelSide& side_;
  AppDelegate& delegate_;
  QList<QVariantMap> items_;
  bool isReady_ = false;
  bool quitConfirmed_ = false;
};

}  // namespace quorindal
