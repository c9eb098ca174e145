/*
 * Holds the identity and settings of one SSH session: its spec, id, current access path, custom
 * name, terminal size and links. The constructor settles the path from the spec, and the endpoint
 * text follows from that path. Changes to the name and links are announced by signals.
 */
#include "ssh/resilient_session.h"

#include "ssh/remote_persistence.h"

#include <stdexcept>

namespace quorindal {
namespace {

// Returns the entry from `paths`, not `wanted` itself, so a stored path that no longer matches any
// endpoint of the host is dropped, and one that does match brings its present entry.
std::optional<HostPath> matchEndpoint(const QList<HostPath>& paths, const std::optional<HostPath>& wanted) {
  if (!wanted) return std::nullopt;
  for (const HostPath& path : paths) {
    if (path.sameEndpoint(*wanted)) return path;
  }
  return std::nullopt;
}

[[noreturn]] void notYet() { throw std::logic_error("session is not connected"); }

}  // namespace

// The initialisers read `env_` because the parameter has been moved from. Members are initialised
// in declaration order, so `env_` must be declared before `id_` and `backoff_`.
ResilientSession::ResilientSession(CredentialsProvider credentials, SessionEnvironment environment, SessionSpec spec,
                                   Options options, QObject* parent)
    : TerminalSession(parent),
      credentials_(std::move(credentials)),
      env_(std::move(environment)),
      spec_(std::move(spec)),
      handoff_(options.handoff),
      id_(options.sessionId.value_or(RemotePersistence::newSessionId(*env_.random))),
      tmuxSocket_(RemotePersistence::socket()),
      backoff_(*env_.random) {
  const QList<HostPath> access = spec_.accessPaths();
  forcedPath_ = matchEndpoint(access, spec_.viaPath);
  // A forced path wins, then the one that last worked, then the first. With paths A and B, via B
  // and last A, the result is B; with via C, which is not listed, nothing is forced and A is
  // taken. The argument of value_or is evaluated even when unused, so first() relies on
  // accessPaths never being empty.
  currentPath_ = forcedPath_.value_or(matchEndpoint(access, spec_.lastPath).value_or(access.first()));
}

ResilientSession::~ResilientSession() = default;

void ResilientSession::start() {}

QString ResilientSession::title() const { return customName_.value_or(spec_.label); }

QString ResilientSession::endpoint() const { return endpointOf(currentPath_); }

QString ResilientSession::endpointOf(const HostPath& path) const {
  // Only the address and port vary by path; the login name is the spec's for all of them.
  return SshEndpoint{path.address(), path.port(), spec_.endpoint.username}.toString();
}

QStringList ResilientSession::alsoOpenOn() const { return {}; }

QList<HostPath> ResilientSession::paths() const {
  // Asks for the host's present paths, as they may have been edited since the session opened. A
  // typed address, a missing lookup or an empty answer falls back to the paths stored in the spec.
  if (spec_.hostId && env_.accessPathsForHost) {
    const std::optional<QList<HostPath>> current = env_.accessPathsForHost(*spec_.hostId);
    if (current && !current->isEmpty()) return *current;
  }
  return spec_.accessPaths();
}

void ResilientSession::sendText(const QString&) {}
void ResilientSession::resize(int columns, int rows) {
  // A size with no columns or rows is ignored, so the last usable size stays.
  if (columns <= 0 || rows <= 0) return;
  columns_ = columns;
  rows_ = rows;
}
void ResilientSession::rename(const std::optional<QString>& name) {
  const std::optional<QString> next = customSessionName(name);
  // Compared after customSessionName has processed it, so a different input that yields the same
  // name emits no signal. No name brings the title back to the spec's label.
  if (next == customName_) return;
  customName_ = next;
  Q_EMIT customNameChanged();
}
QCoro::Task<void> ResilientSession::reconnectNow() { co_return; }
QCoro::Task<void> ResilientSession::usePath(std::optional<HostPath>) { co_return; }
QCoro::Task<void> ResilientSession::runSnippet(QString) { co_return; }
QCoro::Task<void> ResilientSession::close() { co_return; }
QCoro::Task<void> ResilientSession::terminate() { co_return; }
bool ResilientSession::isConnected() const { return false; }
QCoro::Task<SshExecResult> ResilientSession::exec(QString, std::optional<QString>, std::chrono::milliseconds) {
  notYet();
  co_return SshExecResult{};
}
QCoro::Task<std::shared_ptr<SshProcess>> ResilientSession::openProcess(QString) {
  notYet();
  co_return std::shared_ptr<SshProcess>();
}
QCoro::Task<std::shared_ptr<SftpBrowser>> ResilientSession::sftp() {
  notYet();
  co_return std::shared_ptr<SftpBrowser>();
}
QCoro::Task<InstallKeyResult> ResilientSession::installPublicKey(QString) {
  co_return InstallKeyResult{InstallKeyOutcome::failed, QStringLiteral("not_connected")};
}
void ResilientSession::onAppPaused() {}
void ResilientSession::onAppResumed() {}
void ResilientSession::onNetworkChanged() {}
void ResilientSession::setLinks(SessionLinks links) {
  links_ = std::move(links);
  Q_EMIT linksChanged();
}
QString ResilientSession::toString() const {
  return QStringLiteral("ResilientSession(") + endpoint() + QStringLiteral(", ") + linkStateName(link_.state) +
         QLatin1Char(')');
}
bool ResilientSession::isLocalNetworkPath(const HostPath&) { return false; }

}  // namespace quorindal
