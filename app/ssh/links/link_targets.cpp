// Preparing the targets of a link and taking them down again: vault hosts over a connection of
// their own, this computer through a reverse tunnel over the session.
#include "core/ignoring_failure.h"
#include "core/timeout_exception.h"
#include "ssh/links/link_manager_impl.h"
#include "ssh/links/link_manager_live.h"
#include "ssh/manager/one_shot_connection.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/resilient_session.h"
#include "ssh/transport/ssh_client_transport.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/vault_exception.h"

namespace quorindal {
namespace {

// Counts the random ports tried for an alias that has none yet; a remembered port gets a single
// try.
constexpr int kTunnelTries = 4;
constexpr std::chrono::milliseconds kListingTimeout{10000};

// A lambda that is itself a coroutine reads its captures from the closure object, which may be
// gone when it resumes. Here the lambda compares at once and only the finished answer enters the
// coroutine.
QCoro::Task<bool> pinAnswer(bool value) { co_return value; }

QStringList nonBlankLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
  }
  return lines;
}

}  // namespace

// `host` is a reference, so the caller must keep the item alive until the task is done, and `pin`
// is used without a null check. Both callers hold the host in their own frame and return early
// when there is no pin.
QCoro::Task<std::unique_ptr<SshTransport>> LinkManagerImpl::connectTo(const HostItem& host, QString user,
                                                                      KnownHostItemPtr pin,
                                                                      SshCredentials credentials) {
  // Only the pinned key: the link must never trust a target on first sight.
  HostKeyVerifier pinnedOnly = [pin](QString keyType, QString fingerprint) {
    // Key type and fingerprint must both match; a host that presents another of its keys is turned
    // down too.
    return pinAnswer(keyType == pin->keyType() && fingerprint == pin->fingerprintSha256());
  };
  QCoro::Task<std::unique_ptr<SshTransport>> connecting =
      services_.connector->connect(std::move(credentials), SshEndpoint{host.address(), host.port(), user},
                                   services_.connectTimeout, std::move(pinnedOnly));
  co_return co_await std::move(connecting);
}

// Expects target.hostId to be set. Everything the vault must supply is fetched before connecting,
// so a locked vault, a missing user or a missing pin fails without touching the network. Over one
// connection it then reads the host keys, installs the throwaway key if the mechanism needs one,
// and checks the configuration entry.
QCoro::Task<LinkManagerImpl::TargetOutcome> LinkManagerImpl::prepareHost(SessionLinkTarget target, QString publicKey,
                                                                         QString linkId, QDateTime expiry) {
  const HostItemPtr host = hosts_.host(*target.hostId);
  if (!host) co_return TargetOutcome::failed(QStringLiteral("unknown_host"));
  const std::optional<QString> user = hosts_.usernameOf(*host);
  if (!user || user->isEmpty()) co_return TargetOutcome::failed(QStringLiteral("auth_failed"));
  KnownHostItemPtr pin;
  SshCredentials credentials;
  try {
    pin = hosts_.pinned(host->address(), host->port());
    credentials = hosts_.credentialsOf(*target.hostId);
  } catch (const VaultException&) {
    co_return TargetOutcome::failed(QStringLiteral("vault_locked"));
  }
  if (!pin) co_return TargetOutcome::failed(QStringLiteral("target_not_verified"));

  std::unique_ptr<SshTransport> transport;
  std::optional<QString> connectFailure;
  try {
    QCoro::Task<std::unique_ptr<SshTransport>> connecting = connectTo(*host, *user, pin, std::move(credentials));
    transport = co_await std::move(connecting);
  } catch (const SshConnectException& error) {
    // A rejected host key gets the same code as a missing pin: in both cases the target's identity
    // is not established.
    connectFailure = error.kind() == SshConnectFailure::authFailed        ? QStringLiteral("auth_failed")
                     : error.kind() == SshConnectFailure::hostKeyRejected ? QStringLiteral("target_not_verified")
                                                                          : QStringLiteral("unreachable");
  } catch (const std::exception&) {
    connectFailure = QStringLiteral("unreachable");
  }
  if (connectFailure) co_return TargetOutcome::failed(*connectFailure);

  TargetOutcome outcome;
  try {
    QCoro::Task<SshExecResult> listing =
        runRemoteScript(*transport, LinkScripts::hostKeyListingScript(), kListingTimeout);
    QStringList lines = nonBlankLines((co_await std::move(listing)).stdout);
    // Once the listing contains the pinned key, all listed keys are written, since they came over
    // a connection that was checked against that pin. ssh on the session's host may then settle on
    // any of those key types.
    bool known = LinkScripts::fingerprintsOf(lines).contains(pin->fingerprintSha256());
    // A listing without the pin (unreadable files, keys elsewhere) still leaves the key this
    // connection verified against the pin: write that one rather than trust on first use.
    const auto* client = dynamic_cast<const SshClientTransport*>(transport.get());
    const QString presented = client ? client->hostKeyLine() : QString();
    if (!known && !presented.isEmpty() &&
        LinkScripts::fingerprintsOf({presented}).value(0) == pin->fingerprintSha256()) {
      lines = {presented};
      known = true;
    }
    outcome.hostKeyKnown = known;
    // Without a known key the list stays empty and the entry gets accept-new instead of strict
    // checking.
    outcome.knownHosts = known ? LinkScripts::knownHostsLines(host->address(), lines, host->port()) : QStringList();
    if (target.mechanism == LinkMechanism::ephemeralKey) {
      const QString line = LinkScripts::authorizedKeysLine(expiry, linkId, publicKey);
      QCoro::Task<SshExecResult> installing =
          runRemoteScript(*transport, LinkScripts::addAuthorizedKeyScript(line, linkId), kScriptTimeout);
      const SshExecResult installed = co_await std::move(installing);
      // present is as good as installed: another alias of this link may already have put the
      // shared line on the host.
      if (!LinkScripts::hasMarker(installed.stdout, QStringLiteral("installed")) &&
          !LinkScripts::hasMarker(installed.stdout, QStringLiteral("present")))
        outcome.errorCode = QStringLiteral("install_failed");
    }
    if (!outcome.errorCode) {
      const LinkConfigBlock block{target.alias, host->address(), host->port(), *user, target.mechanism, known};
      try {
        // Called only for its checks; the lines are thrown away. A value that ssh_config cannot
        // take thus fails this one target here, instead of making provisionScript throw for the
        // whole link.
        LinkScripts::configBlockLines(block);
        outcome.block = block;
      } catch (const std::invalid_argument&) {
        outcome.errorCode = QStringLiteral("invalid_target");
      }
    }
  } catch (const TimeoutException&) {
    outcome.errorCode = QStringLiteral("unreachable");
  } catch (const std::exception&) {
    outcome.errorCode = QStringLiteral("install_failed");
  }
  // Placed after the try block because co_await is not allowed inside a catch handler, and so that
  // success and failure both close the connection.
  QCoro::Task<void> closing = closeOneShot(std::move(transport));
  co_await std::move(closing);
  if (outcome.errorCode) co_return TargetOutcome::failed(*outcome.errorCode);
  co_return outcome;
}

QCoro::Task<LinkManagerImpl::TargetOutcome> LinkManagerImpl::prepareDevice(QPointer<ResilientSession> session,
                                                                           std::shared_ptr<Live> live,
                                                                           SessionLinkTarget target, QString publicKey,
                                                                           QDateTime expiry) {
  // The manager can go away during each wait below. The guard is asked after each one, before
  // `device`, services_ or closeTunnel is used again.
  const LifetimeGuard guard = life_.guard();
  if (!services_.device) co_return TargetOutcome::failed(QStringLiteral("local_sshd_unavailable"));
  LocalDeviceAccess& device = *services_.device;
  QCoro::Task<std::optional<LocalSshdInfo>> probing = device.probe();
  const std::optional<LocalSshdInfo> info = co_await std::move(probing);
  if (guard.gone()) co_return TargetOutcome::failed(QStringLiteral("install_failed"));
  if (!info) co_return TargetOutcome::failed(QStringLiteral("local_sshd_unavailable"));
  // The tunnel comes before the key because the port is needed for known_hosts and the entry, and
  // because a failure here leaves no key behind.
  QCoro::Task<std::optional<int>> opening = openTunnel(session, live, target.alias);
  const std::optional<int> port = co_await std::move(opening);
  if (guard.gone()) co_return TargetOutcome::failed(QStringLiteral("install_failed"));
  if (!port) co_return TargetOutcome::failed(QStringLiteral("install_failed"));

  std::optional<QString> failure;
  try {
    QCoro::Task<void> adding =
        device.addAuthorizedKey(LinkScripts::authorizedKeysLine(expiry, live->link.id, publicKey));
    co_await std::move(adding);
  } catch (const VaultException& error) {
    // Only local_write_denied keeps its own code; other vault errors are reported as
    // install_failed.
    failure = error.code() == QStringLiteral("local_write_denied") ? error.code() : QStringLiteral("install_failed");
  } catch (const std::exception&) {
    failure = QStringLiteral("install_failed");
  }
  if (guard.gone()) co_return TargetOutcome::failed(QStringLiteral("install_failed"));
  if (failure) {
    closeTunnel(*live, target.alias);
    co_return TargetOutcome::failed(*failure);
  }
  TargetOutcome outcome;
  outcome.knownHosts = LinkScripts::knownHostsLines(QStringLiteral("127.0.0.1"), info->hostKeys, *port);
  outcome.hostKeyKnown = !outcome.knownHosts.isEmpty();
  // Kept because blockOf needs the user name to build this entry again when the link folder is
  // rewritten.
  live->localUser = info->username;
  const LinkConfigBlock block{target.alias,   QStringLiteral("127.0.0.1"), *port,
                              info->username, LinkMechanism::ephemeralKey, outcome.hostKeyKnown};
  try {
    LinkScripts::configBlockLines(block);
  } catch (const std::invalid_argument&) {
    closeTunnel(*live, target.alias);
    co_return TargetOutcome::failed(QStringLiteral("invalid_target"));
  }
  outcome.block = block;
  co_return outcome;
}

QCoro::Task<std::optional<int>> LinkManagerImpl::openTunnel(QPointer<ResilientSession> session,
                                                            std::shared_ptr<Live> live, QString alias) {
  const LifetimeGuard guard = life_.guard();
  const int localPort = services_.device ? services_.device->sshPort() : 22;
  for (int attempt = 0; attempt < kTunnelTries; ++attempt) {
    // The configuration on the session's host already names a remembered port, so only that one
    // will do; another port would leave the alias pointing nowhere. That is why a failed try with
    // it ends the loop below.
    const bool remembered = live->ports.contains(alias);
    // bounded(20000) yields 0 to 19999, so new ports lie between 40000 and 59999; a draw of 1234
    // gives 41234. A port already taken on the host makes the forward fail, and the next round
    // draws again.
    const int port = remembered ? live->ports.value(alias) : 40000 + int(services_.random->bounded(20000));
    std::shared_ptr<ForwardHandle> handle;
    if (session && session->isConnected()) {
      try {
        QCoro::Task<std::shared_ptr<ForwardHandle>> opening =
            session->openRemoteForward(QStringLiteral("127.0.0.1"), port, QStringLiteral("127.0.0.1"), localPort);
        handle = co_await std::move(opening);
      } catch (const std::exception&) {
        handle.reset();
      }
    }
    if (guard.gone()) co_return std::nullopt;
    if (handle) {
      // Both maps are filled only after the forward is open, so a port that failed is not
      // remembered.
      live->tunnels.insert(alias, handle);
      live->ports.insert(alias, port);
      co_return port;
    }
    if (remembered) co_return std::nullopt;
  }
  co_return std::nullopt;
}

void LinkManagerImpl::closeTunnel(Live& live, const QString& alias) {
  // Only the handle is taken out. The number stays in live.ports, so reopening the alias uses the
  // same port. If no tunnel is open, take gives null and nothing happens.
  const std::shared_ptr<ForwardHandle> handle = live.tunnels.take(alias);
  if (handle) ignoringFailure(handle->close());  // on its own; nothing waits
}

// True means that the script reported a count, even 0; false covers every failure on the way,
// which revoke turns into revoke_failed. The host's present address, user and pin are used, so a
// host deleted from the vault cannot be cleaned up from here.
QCoro::Task<bool> LinkManagerImpl::removeKeyFromHost(QString hostId, QString linkId) {
  const HostItemPtr host = hosts_.host(hostId);
  if (!host) co_return false;
  const std::optional<QString> user = hosts_.usernameOf(*host);
  if (!user || user->isEmpty()) co_return false;
  KnownHostItemPtr pin;
  SshCredentials credentials;
  try {
    pin = hosts_.pinned(host->address(), host->port());
    credentials = hosts_.credentialsOf(hostId);
  } catch (const std::exception&) {
    co_return false;
  }
  if (!pin) co_return false;
  std::unique_ptr<SshTransport> transport;
  try {
    QCoro::Task<std::unique_ptr<SshTransport>> connecting = connectTo(*host, *user, pin, std::move(credentials));
    transport = co_await std::move(connecting);
  } catch (const std::exception&) {
    co_return false;
  }
  bool removed = false;
  try {
    QCoro::Task<SshExecResult> removing =
        runRemoteScript(*transport, LinkScripts::removeAuthorizedKeyScript(linkId), kScriptTimeout);
    removed = LinkScripts::removedCount(co_await std::move(removing)).has_value();
  } catch (const std::exception&) {
    removed = false;
  }
  QCoro::Task<void> closing = closeOneShot(std::move(transport));
  co_await std::move(closing);
  co_return removed;
}

// Takes back what preparing throwaway-key targets left behind; agent targets have no key installed
// on them. Unlike revoke it does not ask whether another alias shares the key line, so it suits
// targets that are given up together.
QCoro::Task<void> LinkManagerImpl::undo(std::shared_ptr<Live> live, QList<SessionLinkTarget> targets) {
  const LifetimeGuard guard = life_.guard();
  for (const SessionLinkTarget& target : targets) {
    if (target.mechanism != LinkMechanism::ephemeralKey) continue;
    if (!target.hostId) {
      closeTunnel(*live, target.alias);
      if (services_.device) {
        try {
          QCoro::Task<int> removing = services_.device->removeAuthorizedKey(live->link.id);
          co_await std::move(removing);
        } catch (const std::exception&) {
          // Left to its expiry time.
        }
      }
    } else {
      QCoro::Task<bool> removing = removeKeyFromHost(*target.hostId, live->link.id);
      // The answer is dropped on purpose: a line that could not be removed still ends at its
      // expiry time, and the remaining targets get their turn.
      co_await std::move(removing);
    }
    if (guard.gone()) co_return;
  }
}

// Builds the entry from the vault's present data rather than from a stored copy, so a changed
// address or user shows up at the next rewrite. No value means that the entry cannot be built now,
// and the caller has to leave the alias out.
std::optional<LinkConfigBlock> LinkManagerImpl::blockOf(const Live& live, const SessionLinkTarget& target) const {
  if (!target.hostId) {
    // Port and user name are recorded while this computer is being prepared; until both are there,
    // no entry can be written.
    if (!live.ports.contains(target.alias) || !live.localUser) return std::nullopt;
    return LinkConfigBlock{target.alias,    QStringLiteral("127.0.0.1"), live.ports.value(target.alias),
                           *live.localUser, LinkMechanism::ephemeralKey, target.hostKeyKnown};
  }
  const HostItemPtr host = hosts_.host(*target.hostId);
  if (!host) return std::nullopt;
  const std::optional<QString> user = hosts_.usernameOf(*host);
  if (!user || user->isEmpty()) return std::nullopt;
  return LinkConfigBlock{target.alias, host->address(), host->port(), *user, target.mechanism, target.hostKeyKnown};
}

}  // namespace quorindal
