/*
 * Calls from the library enter through handle(), which turns them into kept menu entries, two
 * flags and decisions for the AppDelegate; messages to the library leave through side_. The first
 * "setDockMenu" makes the channel ready, and from then on shouldTerminate() has a quit asked about
 * until one is confirmed. The channel holds plain references to its side and delegate, so both
 * must outlive it.
 */
#include "runner/desktop_channel.h"

#include "runner/app_delegate.h"

#include <QMenu>
#include <QTimer>

namespace quorindal {

namespace {

DesktopChannel*& sharedInstance() {
  static DesktopChannel* instance = nullptr;
  return instance;
}

// A missing key or a value of another type gives an empty string: the number 5 is not turned into
// "5".
QString textOf(const QVariantMap& item, const QString& key) {
  const QVariant value = item.value(key);
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

}  // namespace

DesktopChannel::DesktopChannel(MethodChannelSide& side, AppDelegate& delegate) : side_(side), delegate_(delegate) {}

DesktopChannel::~DesktopChannel() {
  // The handler holds a bare pointer to this object and must not be called once it is gone.
  side_.setMethodCallHandler({});
  if (sharedInstance() == this) sharedInstance() = nullptr;
}

DesktopChannel& DesktopChannel::registerWith(MethodChannelSide& side, AppDelegate& delegate) {
  auto* channel = new DesktopChannel(side, delegate);
  side.setMethodCallHandler([channel](const MethodCall& call) { return channel->handle(call); });
  delete sharedInstance();
  sharedInstance() = channel;
  delegate.setChannel(channel);
  return *channel;
}

DesktopChannel* DesktopChannel::shared() { return sharedInstance(); }

MethodAnswer DesktopChannel::handle(const MethodCall& call) {
  // Arguments that are no map count as an empty one, so the lookups below find nothing instead of
  // failing.
  const QVariantMap arguments =
      call.arguments.typeId() == QMetaType::QVariantMap ? call.arguments.toMap() : QVariantMap();
  if (call.method == QLatin1String("setDockMenu")) {
    // Each call replaces the whole list. Elements that are no map are skipped, so [map, 3, map]
    // keeps two entries; a missing list leaves none, yet the channel still becomes ready.
    items_.clear();
    const QVariant items = arguments.value(QStringLiteral("items"));
    if (items.typeId() == QMetaType::QVariantList) {
      for (const QVariant& item : items.toList()) {
        if (item.typeId() == QMetaType::QVariantMap) items_ << item.toMap();
      }
    }
    isReady_ = true;
    return MethodAnswer::success();
  }
  if (call.method == QLatin1String("replyQuit")) {
    const QVariant quit = arguments.value(QStringLiteral("quit"));
    // Only the boolean true confirms; a missing value or the text "true" counts as a no.
    const bool confirmed = quit.typeId() == QMetaType::Bool && quit.toBool();
    // An answer nobody waits for changes nothing.
    if (!delegate_.terminationPending()) return MethodAnswer::success();
    quitConfirmed_ = confirmed;
    delegate_.replyToApplicationShouldTerminate(confirmed);
    return MethodAnswer::success();
  }
  if (call.method == QLatin1String("quit")) {
    // Set before the queued call runs: shouldTerminate() then answers now, and the program ends
    // without sending "quitRequested" back to the library.
    quitConfirmed_ = true;
    // After this call has been answered.
    QTimer::singleShot(0, &delegate_, [delegate = &delegate_] { delegate->applicationShouldTerminate(); });
    return MethodAnswer::success();
  }
  return MethodAnswer::notImplemented();
}

std::unique_ptr<QMenu> DesktopChannel::dockMenu() {
  auto menu = std::make_unique<QMenu>();
  for (const QVariantMap& item : items_) {
    const QString kind = textOf(item, QStringLiteral("kind"));
    // Only this kind, "header" and "editor" are treated specially; an unknown or missing kind
    // makes an ordinary entry.
    if (kind == QLatin1String("separator")) {
      menu->addSeparator();
      continue;
    }
    const QString title = textOf(item, QStringLiteral("title"));
    const QString subtitle = textOf(item, QStringLiteral("subtitle"));
    const QString key = textOf(item, QStringLiteral("key"));
    const QVariant enabledValue = item.value(QStringLiteral("enabled"));
    // Only the boolean false disables an entry; a header never is enabled.
    bool enabled = !(enabledValue.typeId() == QMetaType::Bool && !enabledValue.toBool());
    if (kind == QLatin1String("header")) enabled = false;
    QAction* action = menu->addAction(title);
    action->setData(key);
    action->setEnabled(enabled);
    if (!subtitle.isEmpty() && kind != QLatin1String("editor")) action->setToolTip(subtitle);
    // The key is captured by value, so a menu still open keeps working after a later "setDockMenu"
    // has cleared items_.
    if (enabled) connect(action, &QAction::triggered, this, [this, key] { activate(key); });
  }
  return menu;
}

void DesktopChannel::activate(const QString& key) {
  delegate_.mainWindowFront();
  side_.send(QStringLiteral("activate"), QVariantMap{{QStringLiteral("key"), key}});
}

void DesktopChannel::sendQuitRequested() { side_.send(QStringLiteral("quitRequested")); }

void DesktopChannel::sendReopen() { side_.send(QStringLiteral("reopen")); }

}  // namespace quorindal
