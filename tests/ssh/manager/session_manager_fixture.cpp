/*
 * Builds a session manager for a test and takes it down again, around a link manager that opens no
 * links and writes what it is asked into one list of text lines. A rebuild drops the old manager,
 * fills in the fixture's default services, lets the caller change them and makes the new manager
 * from the result. The link manager is created by the factory among those services, which also
 * leaves the fixture a plain pointer for reading the recorded lines. That pointer is good only
 * while the manager it came with lives.
 */
#include "ssh/manager/session_manager_fixture.h"

#include "ssh/session/resilient_session.h"

#include <QCoreApplication>

namespace quorindal::test {

void RecordingLinkManager::attachSession(ResilientSession& session) { calls << "attach:" + session.id(); }
void RecordingLinkManager::forget(ResilientSession& session) { calls << "forget:" + session.id(); }

QCoro::Task<void> RecordingLinkManager::onAttached(ResilientSession& session, bool reconnection) {
  calls << (reconnection ? "reattached:" : "attached:") + session.id();
  co_return;
}

QCoro::Task<SessionLink> RecordingLinkManager::link(ResilientSession& session, QList<LinkTargetRequest>,
                                                    std::chrono::milliseconds) {
  calls << "link:" + session.id();
  co_return SessionLink{.state = SessionLinkState::failed};
}

QCoro::Task<std::optional<SessionLink>> RecordingLinkManager::revoke(ResilientSession& session, QString,
                                                                     std::optional<QString>) {
  calls << "revoke:" + session.id();
  co_return std::nullopt;
}

// Writes the same prefix as the revoking of a single link, so a filter for "revoke:" counts both;
// the line for everything has no colon and stays out of it.
QCoro::Task<void> RecordingLinkManager::revokeAll(ResilientSession& session) {
  calls << "revoke:" + session.id();
  co_return;
}

QCoro::Task<void> RecordingLinkManager::revokeEverything() {
  calls << "revoke everything";
  co_return;
}

SessionManagerTest::SessionManagerTest() { rebuild(); }

// A test may already have let the manager go, hence the check; the sessions of a remaining one are
// closed in full first.
SessionManagerTest::~SessionManagerTest() {
  if (manager) runTask(manager->closeAll(), std::chrono::seconds(30));
  manager.reset();
  // Sessions go with deleteLater; they must go before the vault and the log they point to.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The old manager goes without closeAll, so sessions it had open are not closed here.
void SessionManagerTest::rebuild(const std::function<void(SessionManagerImpl::Services&)>& adjust) {
  manager.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The spawner is copied as it stands now, so a test that changes `pty` has to rebuild; the
  // device id is read at each call.
  SessionManagerImpl::Services services{.accountSignedIn = &signedIn,
                                        .connector = &connector,
                                        .deviceId = [this] { return deviceId; },
                                        .deviceName = "Laptop",
                                        .localTerminalTitle = "This device",
                                        .log = log.get(),
                                        .network = &network,
                                        .ptySpawner = pty,
                                        .vault = vault.get(),
                                        .linkManager =
                                            [this](LinkHosts& hosts) {
                                              auto recording = std::make_unique<RecordingLinkManager>();
                                              recording->hosts = &hosts;
                                              links = recording.get();
                                              return recording;
                                            }};
  // Runs after the defaults are in place, so a test can replace a single service and keep the
  // others.
  if (adjust) adjust(services);
  manager = std::make_unique<SessionManagerImpl>(std::move(services));
}

}  // namespace quorindal::test
