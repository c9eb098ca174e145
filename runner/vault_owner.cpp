#include "runner/vault_owner.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace quorindal {

VaultOwner claimVault(SupportFolderLock& lock, SingleInstance& instance, bool canHandOver, const QList<QUrl>& files,
                      std::chrono::milliseconds limit) {
  if (lock.tryTake()) return VaultOwner::thisProcess;
  std::fprintf(stderr, "quorindal: Quorindal is already running; this launch hands over to it when it answers\n");
  QElapsedTimer clock;
  clock.start();
  while (true) {
    // A holder that is stopped or busy does not answer; one that ended lets the lock go.
    if (canHandOver && instance.forward(files, std::chrono::seconds(1))) return VaultOwner::handedOver;
    if (lock.tryTake()) return VaultOwner::thisProcess;
    if (clock.elapsed() >= limit.count()) {
      std::fprintf(stderr, "quorindal: Quorindal is already running and does not answer; this launch ends\n");
      return VaultOwner::busy;
    }
    QThread::msleep(100);
  }
}

}  // namespace quorindal
