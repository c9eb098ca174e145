#include "ui/dev/fake_key_installer.h"

#include "ui/dev/fake_terminal_session.h"

#include <QPointer>

namespace quorindal::demo {

using namespace std::chrono_literals;

QCoro::Task<KeyInstallResult> FakeKeyInstaller::install(const SshKeyItem& key, RemoteCommandRunner& session) {
  // Taken before the pause: the record may go meanwhile.
  const QString keyId = key.id();
  const QString publicKey = key.publicKey();
  auto* fake = dynamic_cast<FakeTerminalSession*>(&session);
  QPointer<FakeTerminalSession> target(fake);
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(clock_, 600ms);
  co_await waiting;
  if (guard.gone() || !target || !target->isConnected()) {
    co_return KeyInstallResult{KeyInstallOutcome::failed, QStringLiteral("not_connected")};
  }
  const QString marker = target->hostId().value_or(target->endpoint()) + ':' + keyId;
  if (installed_.contains(marker)) co_return KeyInstallResult{KeyInstallOutcome::alreadyPresent, std::nullopt};
  installed_.insert(marker);
  QString preview = publicKey.split(' ').mid(0, 2).join(' ');
  if (preview.size() > 24) preview = preview.left(24) + QStringLiteral("...");
  target->note(QStringLiteral("\r\n\x1b[2mquorindal: ") + preview +
               QStringLiteral(" >> ~/.ssh/authorized_keys\x1b[0m\r\n"));
  co_return KeyInstallResult{KeyInstallOutcome::installed, std::nullopt};
}

}  // namespace quorindal::demo
