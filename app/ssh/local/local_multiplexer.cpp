/*
 * Picks the tmux or screen to use and turns session requests into shell commands for it. The
 * commands run through "/bin/sh -c" with an environment whose PATH reaches the chosen program.
 * attachCommand() only describes the shell to start on a pseudo-terminal, while list(), kill() and
 * hasOtherClients() run short commands through LocalPrograms and read the answer from the output
 * or exit code.
 */
#include "ssh/local/local_multiplexer.h"

#include "ssh/session/remote_persistence.h"

#include <QRegularExpression>

namespace quorindal {
namespace {

using RP = RemotePersistence;

const QString kShell = QStringLiteral("/bin/sh");

}  // namespace

LocalMultiplexer::LocalMultiplexer(ActivePersistence kind, QString executable)
    : kind_(kind), executable_(std::move(executable)) {}

// A tmux that is found wins without a look at its version; screen is searched for, and its version
// read, only when there is no tmux.
QCoro::Task<std::optional<LocalMultiplexer>> LocalMultiplexer::resolve(LocalPrograms& programs) {
  auto findingTmux = programs.findExecutable(QStringLiteral("tmux"));
  if (const std::optional<QString> tmux = co_await std::move(findingTmux)) {
    co_return LocalMultiplexer(ActivePersistence::tmux, *tmux);
  }
  auto findingScreen = programs.findExecutable(QStringLiteral("screen"));
  const std::optional<QString> screen = co_await std::move(findingScreen);
  if (!screen) co_return std::nullopt;
  auto reading = programs.versionLine(*screen);
  const std::optional<QString> version = co_await std::move(reading);
  if (isAncientScreen(version)) co_return std::nullopt;
  co_return LocalMultiplexer(ActivePersistence::screen, *screen);
}

// A version that is missing or unreadable counts as recent enough. "4.00.03" gives 4 and 0 and is
// too old; "4.06.02" gives 4 and 6 and passes, as does "5.0.0".
bool LocalMultiplexer::isAncientScreen(const std::optional<QString>& versionLine) {
  if (!versionLine) return false;
  static const QRegularExpression kVersion(QStringLiteral("(\\d+)\\.(\\d+)"));
  const QRegularExpressionMatch match = kVersion.match(*versionLine);
  if (!match.hasMatch()) return false;
  const int major = match.captured(1).toInt();  // 0 when it does not parse
  const int minor = match.captured(2).toInt();
  return major < 4 || (major == 4 && minor < 6);
}

LocalShell LocalMultiplexer::attachCommand(const QString& sessionId, int columns, int rows,
                                           const LocalShell& userShell) const {
  QString command;
  if (kind_ == ActivePersistence::screen) {
    command = RP::screenAttach(sessionId);
  } else {
    // The shell creates the session only when the check for it fails; the window size setting and
    // the attach follow in both cases.
    command = RP::tmuxHasSession(sessionId) + QStringLiteral(" || ") + RP::tmuxCreate(sessionId, columns, rows) +
              QStringLiteral("; ") + RP::tmuxSetWindowSizeLatest(RP::socket()) + QStringLiteral("; ") +
              RP::tmuxAttach(sessionId, false);
  }
  return LocalShell{kShell, {QStringLiteral("-c"), command}, userShell.home, environmentFrom(userShell)};
}

// For "/usr/local/bin/tmux" and a PATH of "/usr/bin:/bin" the result is
// "/usr/local/bin:/usr/bin:/bin". A PATH that already holds the folder keeps its order.
std::map<QString, QString> LocalMultiplexer::environmentFrom(const LocalShell& userShell) const {
  std::map<QString, QString> environment = userShell.environment;
  const QString pathName = QStringLiteral("PATH");
  QString path;
  if (auto own = environment.find(pathName); own != environment.end() && !own->second.isEmpty()) {
    path = own->second;
  } else if (const QString inherited = qEnvironmentVariable("PATH"); !inherited.isEmpty()) {
    // The PATH set here replaces the inherited one when the command runs, so the inherited folders
    // must be carried over.
    path = inherited;
  } else {
    path = QStringLiteral("/usr/bin:/bin");
  }
  const qsizetype slash = executable_.lastIndexOf(u'/');
  // A bare program name has no folder, and PATH then gets no addition.
  const QString folder = slash < 0 ? QString() : executable_.left(slash);
  // Whole entries are compared: a plain text search would find "/bin" inside "/usr/bin" and leave
  // the folder out.
  if (!folder.isEmpty() && !path.split(u':').contains(folder)) path = folder + u':' + path;
  environment[pathName] = path;
  return environment;
}

QCoro::Task<LocalRunResult> LocalMultiplexer::runCommand(LocalPrograms& programs, const QString& command,
                                                         const LocalShell& userShell) const {
  return programs.run(kShell, {QStringLiteral("-c"), command}, environmentFrom(userShell));
}

QCoro::Task<QList<RemoteSessionInfo>> LocalMultiplexer::list(LocalPrograms& programs, LocalShell userShell) const {
  const bool screen = kind_ == ActivePersistence::screen;
  auto running = runCommand(programs, screen ? RP::screenList() : RP::tmuxListSessions(), userShell);
  const LocalRunResult result = co_await std::move(running);
  // The exit code is not consulted. A command that did not start or ran out of time has empty
  // output to parse.
  co_return screen ? RP::parseScreenList(result.standardOutput) : RP::parseTmuxList(result.standardOutput);
}

QCoro::Task<bool> LocalMultiplexer::kill(LocalPrograms& programs, QString sessionId, LocalShell userShell) const {
  const QString command = kind_ == ActivePersistence::screen ? RP::screenKill(sessionId) : RP::tmuxKill(sessionId);
  auto running = runCommand(programs, command, userShell);
  const LocalRunResult result = co_await std::move(running);
  co_return result.exitCode == 0;
}

QCoro::Task<bool> LocalMultiplexer::hasOtherClients(LocalPrograms& programs, QString sessionId,
                                                    LocalShell userShell) const {
  // For screen the command itself gives the answer through its exit code, so there is nothing to
  // count.
  if (kind_ == ActivePersistence::screen) {
    auto running = runCommand(programs, RP::screenHasOtherClients(sessionId), userShell);
    const LocalRunResult result = co_await std::move(running);
    co_return result.exitCode == 0;
  }
  auto running = runCommand(programs, RP::tmuxListClients(sessionId), userShell);
  const LocalRunResult result = co_await std::move(running);
  if (result.exitCode != 0) co_return false;
  int clients = 0;
  for (const QString& line : result.standardOutput.split(u'\n')) {
    // The output ends in a line break, so splitting leaves an empty last part that must not count.
    // Two client lines give 2 and true; the local terminal alone gives 1 and false.
    if (!line.trimmed().isEmpty()) ++clients;
  }
  co_return clients > 1;
}

}  // namespace quorindal
