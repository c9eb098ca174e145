/*
 * Connects the main window, the tray icon and the desktop channel to the DesktopEvents given to
 * install. Close events arrive through an event filter, tray clicks through Qt signals and the
 * program's requests through the channel's handler. In the other direction, calls change the
 * window or tray directly, or send a message over the channel, where an absent listener is
 * tolerated. dispose and the destructor undo the connections, since the handler and the filter
 * point back to this object.
 */
#include "ui/app/desktop_integration.h"

#include "ui/app/desktop_tray_icon.h"
#include "ui/app/preference_store.h"
#include "ui/app/window_geometry.h"
#include "ui/integration/method_channel.h"
#include "ui/widgets/vo_paint.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

namespace quorindal {

namespace {

const QString kWindowSizedKey = QStringLiteral("quorindal.window.sized");

// Falls back from the window's own screen to the primary one; empty when there is no screen at
// all.
std::optional<QRect> availableArea(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return screen->availableGeometry();
}

// This code means that nobody handles the method at the other end. setDockMenu and replyQuit
// ignore it, while quit takes it as the cue to end the process itself.
bool missingHandler(const MethodChannelException& error) { return error.code() == QLatin1String("missing_plugin"); }

}  // namespace

RealDesktopIntegration::RealDesktopIntegration(QWidget* window, PreferenceStore& store, MethodChannelSide& channel,
                                               std::function<void()> exitProcess)
    : window_(window), store_(store), channel_(channel), exitProcess_(std::move(exitProcess)) {}

RealDesktopIntegration::~RealDesktopIntegration() {
  // After dispose the handler is already removed, and installed_ is false.
  if (installed_) channel_.setMethodCallHandler({});
  if (window_) window_->removeEventFilter(this);
  removeTray();
}

bool RealDesktopIntegration::isFirstWindow(PreferenceStore& store) {
  try {
    if (!store.readable()) return false;
    if (store.boolValue(kWindowSizedKey).value_or(false)) return false;
    // The result of the write is the answer: if the flag cannot be stored, the window is not
    // treated as new, or it would be resized at every launch.
    return store.setValue(kWindowSizedKey, true);
  } catch (...) {
    return false;
  }
}

QCoro::Task<void> RealDesktopIntegration::install(DesktopEvents* events) {
  if (installed_) co_return;
  installed_ = true;
  events_ = events;
  if (window_) {
    const std::optional<QRect> available = availableArea(window_);
    window_->setMinimumSize(minimumWindowSize(available));
    if (isFirstWindow(store_)) {
      // Without a known screen the frame is placed at 0,0 in the first size.
      const QRect frame = available ? centredFrame(*available, kFirstWindowSize) : QRect(QPoint(), kFirstWindowSize);
      window_->setGeometry(frame);
    }
    window_->installEventFilter(this);
  }
  channel_.setMethodCallHandler([this](const MethodCall& call) { return onChannel(call); });
}

bool RealDesktopIntegration::eventFilter(QObject* watched, QEvent* event) {
  // Every close of the main window is the lifecycle's to decide (hide, or the quit flow), until
  // the application really ends.
  if (watched == window_ && event->type() == QEvent::Close && events_ && !quitting_) {
    event->ignore();
    events_->onCloseRequested();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

// Turns the program's messages into events. An unknown method, an empty key and a call after
// dispose are all answered with success and have no other effect.
MethodAnswer RealDesktopIntegration::onChannel(const MethodCall& call) {
  if (!events_) return MethodAnswer::success();
  if (call.method == QLatin1String("activate")) {
    const QString key = call.arguments.toMap().value(QStringLiteral("key")).toString();
    if (!key.isEmpty()) events_->onMenuKey(key);
  } else if (call.method == QLatin1String("quitRequested")) {
    events_->onQuitRequested();
  } else if (call.method == QLatin1String("reopen")) {
    events_->onReopen();
  }
  return MethodAnswer::success();
}

// The icon is made at the first visible call and kept, while the menu is built anew each time.
// With visible false the icon and menu are removed and the entries are not looked at.
QCoro::Task<void> RealDesktopIntegration::setTray(QList<DesktopMenuEntry> entries, QString toolTip, bool visible) {
  if (!visible) {
    removeTray();
    co_return;
  }
  if (!tray_) {
    tray_ = new QSystemTrayIcon(this);
    tray_->setIcon(desktopTrayIcon());
    tray_->setToolTip(toolTip.toHtmlEscaped());
    // A left click opens the menu too; the right one does by itself.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger && trayMenu_) trayMenu_->popup(QCursor::pos());
    });
    tray_->show();
  }
  auto menu = std::make_unique<QMenu>();
  for (const DesktopMenuEntry& entry : entries) {
    if (entry.kind == DesktopMenuKind::separator) {
      menu->addSeparator();
      continue;
    }
    // Qt reads a single & in an action's text as the mark of a shortcut letter, so a label
    // containing one has to be escaped.
    QAction* action = menu->addAction(voEscapeMnemonic(trayLabel(entry)));
    action->setData(entry.key());
    action->setEnabled(entry.enabled);
    // Copied for the lambda, because entries is gone by the time the action is triggered.
    const QString key = entry.key();
    connect(action, &QAction::triggered, this, [this, key] {
      if (events_ && !key.isEmpty()) events_->onMenuKey(key);
    });
  }
  // The icon does not own its menu. It gets the new one before the assignment below destroys the
  // old, so it never points to a deleted menu.
  tray_->setContextMenu(menu.get());
  trayMenu_ = std::move(menu);
}

void RealDesktopIntegration::removeTray() {
  // Makes a repeated call harmless; setTray, quit, dispose and the destructor can each come here
  // without an icon.
  if (!tray_) return;
  tray_->hide();
  // Detached before trayMenu_ is reset, as the icon only borrows the menu.
  tray_->setContextMenu(nullptr);
  delete tray_;
  tray_ = nullptr;
  trayMenu_.reset();
}

QCoro::Task<void> RealDesktopIntegration::setDockMenu(QList<DesktopMenuEntry> entries) {
  QVariantList items;
  for (const DesktopMenuEntry& entry : entries) items << entry.toChannel();
  try {
    QCoro::Task<QVariant> sending =
        channel_.invokeMethod(QStringLiteral("setDockMenu"), QVariantMap{{QStringLiteral("items"), items}});
    co_await std::move(sending);
  } catch (const MethodChannelException& error) {
    if (!missingHandler(error)) throw;
  }
}

void RealDesktopIntegration::showWindow() {
  if (!window_) return;
  // Clears only the minimized bit, so a maximized window comes back maximized.
  if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void RealDesktopIntegration::hideWindow() {
  if (window_) window_->hide();
}

bool RealDesktopIntegration::trayAvailable() const { return tray_ && QSystemTrayIcon::isSystemTrayAvailable(); }

QCoro::Task<void> RealDesktopIntegration::replyQuit(bool quit) {
  try {
    QCoro::Task<QVariant> sending =
        channel_.invokeMethod(QStringLiteral("replyQuit"), QVariantMap{{QStringLiteral("quit"), quit}});
    co_await std::move(sending);
  } catch (const MethodChannelException& error) {
    if (!missingHandler(error)) throw;
  }
}

// Removes the icon, then asks the program to quit. If it answers, nothing more is done here; if
// nobody listens, the window is hidden and exitProcess_ is called. Other channel errors go to the
// caller.
QCoro::Task<void> RealDesktopIntegration::quit() {
  try {
    removeTray();
  } catch (...) {
    // A tray already gone: quitting goes on.
  }
  try {
    QCoro::Task<QVariant> sending = channel_.invokeMethod(QStringLiteral("quit"));
    co_await std::move(sending);
  } catch (const MethodChannelException& error) {
    if (!missingHandler(error)) throw;
    // No program listens: the application ends by itself.
    quitting_ = true;
    preventClose_ = false;
    if (window_) window_->hide();
    if (exitProcess_) exitProcess_();
  }
}

QCoro::Task<void> RealDesktopIntegration::dispose() {
  if (!installed_) co_return;
  installed_ = false;
  // Cleared so that a close, click or message arriving late finds no receiver. The caller owns the
  // object.
  events_ = nullptr;
  if (window_) window_->removeEventFilter(this);
  channel_.setMethodCallHandler({});
  removeTray();
}

}  // namespace quorindal
