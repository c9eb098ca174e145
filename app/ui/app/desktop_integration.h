#pragma once

// The thin layer between the application and the desktop: the main window (minimum and first
// size, close interception, show and hide), the tray icon with its menu, and the method channel
// "quorindal/desktop" to the program, which carries the dock menu's entries and the quit
// handshake. It decides nothing: every close, click and quit request goes to DesktopEvents.

#include "ui/app/desktop_menu.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace quorindal {

class MethodChannelSide;
class PreferenceStore;
struct MethodCall;
struct MethodAnswer;

// What the desktop asks of the application (the desktop lifecycle answers).
class DesktopEvents {
 public:
  virtual ~DesktopEvents() = default;
  virtual void onCloseRequested() = 0;
  virtual void onMenuKey(const QString& key) = 0;
  virtual void onQuitRequested() = 0;
  virtual void onReopen() = 0;
};

class DesktopIntegration {
 public:
  virtual ~DesktopIntegration() = default;

  // Once: sizes the window, listens to it, to the tray and to the channel. Later calls do nothing.
  virtual QCoro::Task<void> install(DesktopEvents* events) = 0;
  // While on, closing the window only tells onCloseRequested.
  virtual void setPreventClose(bool on) = 0;
  virtual QCoro::Task<void> setTray(QList<DesktopMenuEntry> entries, QString toolTip, bool visible) = 0;
  virtual QCoro::Task<void> setDockMenu(QList<DesktopMenuEntry> entries) = 0;
  virtual void showWindow() = 0;
  virtual void hideWindow() = 0;
  // True while a tray icon shows on a desktop that has a tray: a hidden window can come back.
  virtual bool trayAvailable() const = 0;
  virtual QCoro::Task<void> replyQuit(bool quit) = 0;
  // Ends the application: through the program when it listens, else by itself with status 0.
  virtual QCoro::Task<void> quit() = 0;
  virtual QCoro::Task<void> dispose() = 0;
};

class RealDesktopIntegration final : public QObject, public DesktopIntegration {
  Q_OBJECT

 public:
  // `window`: the main window; `store`: the platform's preference store (the first-window flag);
  // `exitProcess`: how the application ends itself when no program listens on the channel.
  RealDesktopIntegration(QWidget* window, PreferenceStore& store, MethodChannelSide& channel,
                         std::function<void()> exitProcess);
  ~RealDesktopIntegration() override;

  QCoro::Task<void> install(DesktopEvents* events) override;
  void setPreventClose(bool on) override { preventClose_ = on; }
  QCoro::Task<void> setTray(QList<DesktopMenuEntry> entries, QString toolTip, bool visible) override;
  QCoro::Task<void> setDockMenu(QList<DesktopMenuEntry> entries) override;
  void showWindow() override;
  void hideWindow() override;
  bool trayAvailable() const override;
  QCoro::Task<void> replyQuit(bool quit) override;
  QCoro::Task<void> quit() override;
  QCoro::Task<void> dispose() override;

  bool installed() const { return installed_; }
  bool preventClose() const { return preventClose_; }
  bool trayShown() const { return tray_ != nullptr; }
  // The tray's menu as last set (kept while the icon exists), for the tests and the screenshots.
  QMenu* trayMenu() const { return trayMenu_.get(); }

  // The first-window test: true once, at the first launch; false later and when the store
  // cannot be read or written.
  static bool isFirstWindow(PreferenceStore& store);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  MethodAnswer onChannel(const MethodCall& call);
  void removeTray();

  QPointer<QWidget> window_;
  PreferenceStore& store_;
  MethodChannelSide& channel_;
  std::function<void()> exitProcess_;
  DesktopEvents* events_ = nullptr;
  bool installed_ = false;
  bool preventClose_ = false;
  bool quitting_ = false;
  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<QMenu> trayMenu_;
};

}  // namespace quorindal
