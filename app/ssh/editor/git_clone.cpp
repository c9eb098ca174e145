/*
 * Clones a repository on a host, by sending a shell script over its command channel, or on this
 * computer, by running git as a child process. Both ways build the same authorization header and
 * pass it to git as configuration through environment variables, then check git's version and that
 * the target is free before cloning. A non-zero exit code goes through classify(), so both report
 * failures alike. Child processes are awaited in one helper, which either throws or returns
 * nothing when git cannot run.
 */
#include "ssh/editor/git_clone.h"

#include "core/timeout_exception.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <QCoroProcess>
#include <QCoroSignal>

#include <stdexcept>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// The minor number counts only when the major one is equal: with a minimum of 2.31, 2.30 fails
// while 2.31 and 3.0 pass. Git reads configuration from GIT_CONFIG_COUNT only since 2.31; an older
// one would ignore the header.
bool atLeastMinimum(int major, int minor) {
  return major > GitClone::kMinimumMajor || (major == GitClone::kMinimumMajor && minor >= GitClone::kMinimumMinor);
}

// Git applies an http.<address>.extraheader setting only to requests under that address, so other
// sites do not get the header.
QString extraHeaderKey(const QString& webAddress) {
  return QStringLiteral("http.") + webAddress + QStringLiteral(".extraheader");
}

struct Finished {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs `program` directly (no shell). None when it could not start or did not end normally;
// with `raise`, those are thrown instead (a clone that cannot run is not a clone failure).
QCoro::Task<std::optional<Finished>> run(QString program, QStringList arguments,
                                         std::optional<std::map<QString, QString>> extraEnvironment,
                                         std::chrono::milliseconds limit, bool raise) {
  QProcess process;
  if (extraEnvironment) {
    // Starts from this program's own environment, so PATH and proxy settings survive; an entry of
    // the same name is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : *extraEnvironment) environment.insert(name, value);
    process.setProcessEnvironment(environment);
  }
  // A git that tries to read input meets its end at once instead of waiting for someone to type.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProgram(program);
  process.setArguments(arguments);
  process.start();
  // A program that cannot start leaves Starting without ever sending `started`.
  if (process.state() == QProcess::Starting) {
    // `limit` applies to the start and to the finish separately, so a call may last up to twice
    // that long.
    auto starting = qCoro(&process, &QProcess::stateChanged, limit);
    co_await std::move(starting);
  }
  if (process.error() == QProcess::FailedToStart || process.state() == QProcess::Starting) {
    if (raise) throw std::runtime_error("git could not be started: " + process.errorString().toStdString());
    co_return std::nullopt;
  }
  if (process.state() == QProcess::Running) {
    auto finishing = qCoro(process).waitForFinished(limit);
    if (!co_await std::move(finishing)) {
      process.kill();
      // Blocks the thread for at most a second, giving the killed child time to end before
      // `process` is destroyed.
      process.waitForFinished(1000);
      if (raise) throw TimeoutException("git did not finish in time");
      co_return std::nullopt;
    }
  }
  // After a crash the exit code means nothing, so it must not reach the callers as a result.
  if (process.exitStatus() != QProcess::NormalExit) {
    if (raise) throw std::runtime_error("git ended abnormally: " + process.errorString().toStdString());
    co_return std::nullopt;
  }
  Finished finished{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
  // Keeps the end, since git prints its fatal message last.
  if (finished.err.size() > kMaxCloneErrorOutput) finished.err = finished.err.right(kMaxCloneErrorOutput);
  co_return finished;
}

}  // namespace

QString GitClone::quote(const QString& text) {
  QString quoted = text;
  // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString GitClone::shellPath(const QString& path) {
  // A quoted tilde is not expanded by the shell, hence $HOME in double quotes: ~/my dir becomes
  // "$HOME"/'my dir'.
  if (path == QLatin1String("~")) return QStringLiteral("\"$HOME\"");
  if (path.startsWith(QLatin1String("~/"))) return QStringLiteral("\"$HOME\"/") + quote(path.mid(2));
  return quote(path);
}

QString GitClone::authHeader(const QString& token) {
  const QByteArray credentials = QByteArrayLiteral("x-access-token:") + token.toUtf8();
  return QStringLiteral("AUTHORIZATION: basic ") + QString::fromLatin1(credentials.toBase64());
}

std::map<QString, QString> GitClone::environment(const QString& token, const QString& webAddress) {
  // With prompting off, git fails instead of asking for a name or password. The count says how
  // many KEY_n and VALUE_n pairs git reads, so another setting needs a higher count as well as its
  // pair.
  return {
      {QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0")},
      {QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1")},
      {QStringLiteral("GIT_CONFIG_KEY_0"), extraHeaderKey(webAddress)},
      {QStringLiteral("GIT_CONFIG_VALUE_0"), authHeader(token)},
  };
}

QString GitClone::remoteScript(const std::optional<QString>& branch, const QString& folder, const QString& cloneUrl,
                               const QString& webAddress) {
  // The assignments stand before the command, so they hold for this git run only. "$h" is expanded
  // on the host from the variable the command line filled, which keeps the token out of the script
  // text.
  QString clone = QStringLiteral("GIT_TERMINAL_PROMPT=0 GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=") +
                  quote(extraHeaderKey(webAddress)) + QStringLiteral(" GIT_CONFIG_VALUE_0=\"$h\" git clone ");
  if (branch && !branch->isEmpty()) clone += QStringLiteral("--branch ") + quote(*branch) + QLatin1Char(' ');
  // The "--" keeps an address that begins with a dash from being read as an option. On failure the
  // script leaves with git's own exit code, so the path line is printed only after a successful
  // clone.
  clone += QStringLiteral("-- ") + quote(cloneUrl) + QStringLiteral(" \"$d\" || exit $?");
  // One command per line, in an order that matters: git must exist before its version is read, and
  // `d` must be set before it is tested. For version 2.39.1, `maj` is 2, `r` is 39.1 and `min` is
  // 39. A version that is not a number fails the comparisons and counts as too old. The codes 90,
  // 91 and 93 must match the kCloneExit constants that classify() compares with.
  const QStringList lines = {
      QStringLiteral("command -v git >/dev/null 2>&1 || { echo quorindal:no-git >&2; exit 90; }"),
      QStringLiteral("v=$(git --version 2>/dev/null | awk '{print $3}'); maj=${v%%.*}; r=${v#*.}; min=${r%%.*}"),
      QStringLiteral("{ [ \"$maj\" -gt 2 ] 2>/dev/null || { [ \"$maj\" -eq 2 ] 2>/dev/null && [ \"$min\" -ge 31 ] "
                     "2>/dev/null; }; } || { echo \"quorindal:old-git:$v\" >&2; exit 93; }"),
      QStringLiteral("d=") + shellPath(folder),
      QStringLiteral("[ -e \"$d\" ] && { echo quorindal:exists >&2; exit 91; }"),
      clone,
      QStringLiteral("echo \"quorindal:path:$(cd \"$d\" && pwd)\""),
  };
  return lines.join(QLatin1Char('\n'));
}

GitCloneResult GitClone::classify(std::optional<int> exitCode, const QString& errorOutput) {
  return classifyCloneFailure(exitCode, errorOutput);
}

QCoro::Task<GitCloneResult> GitClone::cloneRemote(RemoteCommandRunner& runner, std::optional<QString> branch,
                                                  QString folder, QString token, QString cloneUrl, QString webAddress) {
  // The header goes first on the input, read by the command line itself, and the script after
  // it; so the token is never in a command line, and the script runs under sh whatever the
  // account's login shell (tcsh does not take a quoted line break).
  const QString input = authHeader(token) + QLatin1Char('\n') + remoteScript(branch, folder, cloneUrl, webAddress);
  SshExecResult result;
  try {
    QCoro::Task<SshExecResult> running = runner.exec(kGitCloneRemoteCommand, input, kRemoteTimeout);
    result = co_await std::move(running);
  } catch (const std::logic_error&) {
    // Only a logic_error is taken to mean that there is no connection; other exceptions pass on to
    // the caller.
    co_return GitCloneResult::failed(GitCloneFailure::notConnected);
  }
  if (result.exitCode != 0) co_return classify(result.exitCode, result.stderr.right(kMaxCloneErrorOutput));
  // Without a path line in the output, the folder is returned as typed, which may still begin with
  // "~".
  co_return GitCloneResult::success(pathFromCloneOutput(result.stdout).value_or(folder));
}

QCoro::Task<std::optional<QString>> GitClone::findLocalGit(LocalGitOptions options) {
  for (const QString& candidate : options.candidates) {
    if (QDir::isAbsolutePath(candidate) && !QFileInfo::exists(candidate)) continue;
    // Probes without raising, so a candidate that cannot start or takes too long just gives way to
    // the next.
    QCoro::Task<std::optional<Finished>> probing =
        run(candidate, {QStringLiteral("--version")}, std::nullopt, options.probeTimeout, false);
    const std::optional<Finished> probe = co_await std::move(probing);
    if (probe && probe->exitCode == 0) co_return candidate;
  }
  co_return std::nullopt;
}

// With home /home/u, both "~/src" and "src" give /home/u/src, while "~bob" gives /home/u/~bob.
QString GitClone::localTarget(const QString& folder, const QString& home) {
  if (folder == QLatin1String("~")) return home;
  if (folder.startsWith(QLatin1String("~/"))) return home + QLatin1Char('/') + folder.mid(2);
  if (QDir::isAbsolutePath(folder)) return folder;
  // As on a host, where a relative folder is taken in the login folder, never in wherever this
  // program happened to be started.
  return home + QLatin1Char('/') + folder;
}

QCoro::Task<GitCloneResult> GitClone::cloneLocal(std::optional<QString> branch, QString folder, QString token,
                                                 QString cloneUrl, LocalGitOptions options) {
  QCoro::Task<std::optional<QString>> finding = findLocalGit(options);
  const std::optional<QString> git = co_await std::move(finding);
  if (!git) co_return GitCloneResult::failed(GitCloneFailure::noGit);

  QCoro::Task<std::optional<Finished>> asking =
      run(*git, {QStringLiteral("--version")}, std::nullopt, options.probeTimeout, false);
  const std::optional<Finished> version = co_await std::move(asking);
  // "git version 2.39.3" gives 2 and 39. When the version cannot be read, the clone goes ahead and
  // git's own result decides.
  if (version) {
    static const QRegularExpression number(QStringLiteral("(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = number.match(QString::fromUtf8(version->out));
    if (match.hasMatch()) {
      const int major = match.captured(1).toInt();
      const int minor = match.captured(2).toInt();
      if (!atLeastMinimum(major, minor)) {
        co_return GitCloneResult::failed(GitCloneFailure::oldGit, QStringLiteral("%1.%2").arg(major).arg(minor));
      }
    }
  }

  QString home = qEnvironmentVariable("HOME");
  if (home.isEmpty()) home = qEnvironmentVariable("USERPROFILE");
  if (home.isEmpty()) home = QDir::homePath();
  // Resolves dots and doubled slashes, so "~/a/../b" is checked, cloned to and returned as b under
  // home.
  const QString target = QDir::cleanPath(localTarget(folder, home));
  // exists() follows links and is false for one whose target is missing, so links are tested
  // separately.
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
    co_return GitCloneResult::failed(GitCloneFailure::exists);
  }

  // Each argument reaches git as it is, with no shell between, so nothing is quoted here.
  QStringList arguments{QStringLiteral("clone")};
  if (branch && !branch->isEmpty()) arguments << QStringLiteral("--branch") << *branch;
  arguments << QStringLiteral("--") << cloneUrl << target;
  QCoro::Task<std::optional<Finished>> cloning =
      run(*git, arguments, environment(token, options.webAddress), options.cloneTimeout, true);
  const std::optional<Finished> clone = co_await std::move(cloning);
  // Dereferenced unchecked because this run was told to raise: it throws instead of returning
  // nothing.
  if (clone->exitCode != 0) co_return classify(clone->exitCode, QString::fromUtf8(clone->err));
  co_return GitCloneResult::success(target);
}

}  // namespace quorindal
