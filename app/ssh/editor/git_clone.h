#pragma once

#include "ssh/editor/git_clone_output.h"
#include "ssh/editor/github_addresses.h"
#include "ssh/manager/remote_command_runner.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <optional>

namespace quorindal {

class Clock;
class ResilientSession;
class TerminalSession;

// The command line of a remote clone: it reads the header line from its input, then runs the
// rest of its input (the script) under sh. Every login shell reads it alike.
inline const QString kGitCloneRemoteCommand = QStringLiteral("sh -c 'IFS= read -r h || exit 97; eval \"$(cat)\"'");

// How a clone on this computer finds and runs git.
struct LocalGitOptions {
  // Tried in order; an absolute one that does not exist is skipped unrun, a bare name is looked
  // up on the search path.
  QStringList candidates = {QStringLiteral("/opt/homebrew/bin/git"), QStringLiteral("/usr/local/bin/git"),
                            QStringLiteral("/usr/bin/git"), QStringLiteral("git")};
  std::chrono::milliseconds probeTimeout = std::chrono::seconds(10);
  std::chrono::milliseconds cloneTimeout = std::chrono::seconds(600);
  QString webAddress = QLatin1String(kGithubWebAddress);
};

// Cloning repositories on a host or on this computer, and the shell quoting that every
// script sent to a host relies on. The token only ever travels as an HTTP header that git adds
// to its requests under the site's web address: through environment variables locally, on
// standard input remotely; never in arguments, never in the clone's configuration.
class GitClone {
 public:
  static constexpr int kMinimumMajor = 2;
  static constexpr int kMinimumMinor = 31;
  static constexpr std::chrono::seconds kRemoteTimeout{600};

  // One POSIX shell word whose value is exactly `text`: always single-quoted (also when it
  // would be safe bare, and '' for the empty text), so nothing in it is ever expanded.
  static QString quote(const QString& text);

  // The shell form of a folder path typed by the user: "~" and a leading "~/" mean the home
  // of the machine that runs the shell; "~user" and everything else are taken literally.
  static QString shellPath(const QString& path);

  // "AUTHORIZATION: basic " and the base64 of "x-access-token:<token>".
  static QString authHeader(const QString& token);
  // The git configuration of a local clone, passed as environment variables.
  static std::map<QString, QString> environment(const QString& token,
                                                const QString& webAddress = QLatin1String(kGithubWebAddress));
  // The script a host runs under sh: reads the header from its first input line, checks git
  // and the folder, clones, and prints "quorindal:path:" and the clone's absolute folder.
  static QString remoteScript(const std::optional<QString>& branch, const QString& folder, const QString& cloneUrl,
                              const QString& webAddress = QLatin1String(kGithubWebAddress));

  // The failure of a clone that ended with a non-zero or no exit code.
  static GitCloneResult classify(std::optional<int> exitCode, const QString& errorOutput);

  // The clone over a host's command channel. A session that is not connected gives
  // notConnected; a time-out or a broken channel is raised.
  static QCoro::Task<GitCloneResult> cloneRemote(RemoteCommandRunner& runner, std::optional<QString> branch,
                                                 QString folder, QString token, QString cloneUrl,
                                                 QString webAddress = QLatin1String(kGithubWebAddress));

  // The first candidate that answers "--version" with exit code 0.
  static QCoro::Task<std::optional<QString>> findLocalGit(LocalGitOptions options = {});

  // The clone on this computer; the path it returns is absolute (a relative folder is taken
  // under home, as on a host). A git that cannot start or outlasts the time-out is raised.
  static QCoro::Task<GitCloneResult> cloneLocal(std::optional<QString> branch, QString folder, QString token,
                                                QString cloneUrl, LocalGitOptions options = {});

  // Where a typed local folder lands: "~" and "~/…" under home, a relative one under home too.
  static QString localTarget(const QString& folder, const QString& home);
};

// Clones on hosts through their terminal sessions.
class GitCloneService {
 public:
  static constexpr std::chrono::seconds kConnectWait{45};

  explicit GitCloneService(Clock& clock, QString webAddress = QLatin1String(kGithubWebAddress))
      : clock_(clock), webAddress_(std::move(webAddress)) {}

  // Yes once the session is connected; no when it fails, closes or goes, or after 45 s on
  // `clock`. Listens to the session only while it waits.
  static QCoro::Task<bool> waitConnected(ResilientSession& session, Clock& clock);

  // notConnected for a session that is not an SSH one or does not connect in time; else
  // GitClone::cloneRemote over the session's command channel.
  QCoro::Task<GitCloneResult> remote(TerminalSession& session, std::optional<QString> branch, QString folder,
                                     QString token, QString cloneUrl) const;

  const QString& webAddress() const { return webAddress_; }

 private:
  Clock& clock_;
  QString webAddress_;
};

}  // namespace quorindal
