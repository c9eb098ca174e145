#pragma once

// The desktop's policy: keeps the tray and dock menus in step with what is open, carries out what
// the user picks in them, decides what closing the window means, and runs the one quit flow of
// every way of quitting (the tray's Quit, the system through the program, the window's close
// button when it does not merely hide the window, the update screens' Quit): it asks first when
// work would be lost, announces this computer offline with a last sync (2 s at most), then ends.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/app/desktop_integration.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class ScheduledCall;
class ProviderContainer;

struct QuitRequest {
  int unsavedFiles = 0;         // editor tabs whose text differs from the saved one
  int unprotectedSessions = 0;  // open sessions that no tmux or screen keeps
  bool fromSystem = false;      // the program waits for "replyQuit"

  friend bool operator==(const QuitRequest&, const QuitRequest&) = default;
};

using QuitRequestNotifier = Notifier<std::optional<QuitRequest>>;

class DesktopLifecycle : public QObject, public DesktopEvents {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kRebuildDelay{120};
  static constexpr std::chrono::milliseconds kOfflineLimit{2000};

  DesktopLifecycle(ProviderContainer& container, DesktopIntegration& integration);
  ~DesktopLifecycle() override;

  bool installed() const { return installed_; }
  bool quitting() const { return quitting_; }

  QCoro::Task<void> install();
  QCoro::Task<void> rebuildMenus();
  QCoro::Task<void> dispose();
  // A rebuild 120 ms after the last of a burst of requests.
  void scheduleRebuild();

  void onMenuKey(const QString& key) override;
  void onReopen() override;
  void onQuitRequested() override;
  void onCloseRequested() override;

  QCoro::Task<void> requestQuit(bool fromSystem);
  QCoro::Task<void> confirmQuit(bool fromSystem);
  void cancelQuit(bool fromSystem);
  QCoro::Task<void> announceOffline();

  // How many menu rebuilds ran; the tests count them.
  int rebuilds() const { return rebuilds_; }

 private:
  struct Subscription;
  void applySettings();
  void followWhatTheMenusShow();
  QString hostsNow();
  QCoro::Task<void> carryOut(QString key);
  template <class T>
  void subscribe(const Provider<T>& provider, std::function<const NotifierSignals&(T&)> notifier,
                 std::function<void()> onChange);

  ProviderContainer& container_;
  DesktopIntegration& integration_;
  bool installed_ = false;
  bool quitting_ = false;
  // A system quit arrived while the dialog of another quit was open: it gets that dialog's answer.
  bool systemWaiting_ = false;
  std::shared_ptr<ScheduledCall> rebuildTimer_;
  QList<std::shared_ptr<Subscription>> subscriptions_;
  int rebuilds_ = 0;
  // What the menus show of the vault's hosts: a vault change that leaves it alone (a theme, a
  // setting) rebuilds nothing.
  QString hostsSeen_;
  Lifetime life_;
};

// The integration of this container: the real one over the main window (mainWindowProvider).
extern const Provider<DesktopIntegration> desktopIntegrationProvider;
extern const Provider<DesktopLifecycle> desktopLifecycleProvider;
extern const Provider<QuitRequestNotifier> quitRequestProvider;
// The main window the integration works on; none (the default) leaves it without one.
extern const Provider<QWidget> mainWindowProvider;

// Reads the container's lifecycle and installs it.
QCoro::Task<void> installDesktopLifecycle(ProviderContainer& container);

}  // namespace quorindal
