/*
 * Asks the file manager over D-Bus to show the entry, and opens its parent folder when the bus is
 * down, the call fails or the wait runs out.
 */
#include "ui/integration/file_manager_reveal.h"

#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>

#include <memory>

namespace quorindal {

QCoro::Task<void> revealInFileManager(QString path, OpenFolder openFolder, QDBusConnection bus,
                                      std::chrono::milliseconds wait) {
  bool shown = false;
  if (bus.isConnected()) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kFileManagerService), QLatin1String(kFileManagerPath),
                                       QLatin1String(kFileManagerService), QStringLiteral("ShowItems"));
    // Percent-encoded URIs, as file managers read them.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, int(wait.count())));
    // A finished call is not awaited, as its signal may already have passed and the whole wait
    // would be lost.
    if (!watcher->isFinished()) {
      co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished, wait);
    }
    shown = watcher->isFinished() && !watcher->isError();
  }
  if (shown) co_return;
  // For /data/docs/a.txt this opens /data/docs; the answer is awaited but not used.
  QCoro::Task<bool> opening = openFolder(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
  co_await std::move(opening);
}

}  // namespace quorindal
