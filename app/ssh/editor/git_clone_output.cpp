#include "ssh/editor/git_clone_output.h"

#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>

namespace quorindal {
namespace {

// The last lines that hold more than white space, at most four.
QString lastLines(const QString& output) {
  QStringList lines;
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) lines.append(line);
  }
  if (lines.size() > 4) lines = lines.mid(lines.size() - 4);
  return lines.join(QLatin1Char('\n'));
}

// "403" as a number of its own: a port or a count holding those digits ("port 40345") is not
// the service's refusal.
bool holdsStatus403(const QString& text) {
  static const QRegularExpression status(QStringLiteral("(?<![0-9])403(?![0-9])"));
  return status.match(text).hasMatch();
}

}  // namespace

std::optional<QString> pathFromCloneOutput(const QString& output) {
  static const QString marker = QStringLiteral("quorindal:path:");
  // The marker is the script's last output: only the output's end is searched, so a huge output
  // costs no more than a small one. The path runs to the end (less the echo's line feed), as a
  // folder's name may itself hold line feeds.
  QString tail = output.right(kMaxCloneOutputTail);
  if (tail.endsWith(QLatin1Char('\n'))) tail.chop(1);
  qsizetype at = tail.lastIndexOf(QLatin1Char('\n') + marker);
  if (at >= 0) {
    at += 1;
  } else if (tail.startsWith(marker) && output.size() <= kMaxCloneOutputTail) {
    at = 0;
  } else {
    return std::nullopt;
  }
  return tail.mid(at + marker.size());
}

GitCloneResult classifyCloneFailure(std::optional<int> exitCode, const QString& fullErrorOutput) {
  const QString errorOutput = fullErrorOutput.right(kMaxCloneErrorOutput);
  if (exitCode == kCloneExitNoGit || exitCode == 127) return GitCloneResult::failed(GitCloneFailure::noGit);
  if (exitCode == kCloneExitExists) return GitCloneResult::failed(GitCloneFailure::exists);
  if (exitCode == kCloneExitOldGit) {
    static const QString marker = QStringLiteral("quorindal:old-git:");
    const qsizetype at = errorOutput.indexOf(marker);
    if (at < 0) return GitCloneResult::failed(GitCloneFailure::oldGit);
    qsizetype end = at + marker.size();
    while (end < errorOutput.size() && !errorOutput.at(end).isSpace()) ++end;
    return GitCloneResult::failed(GitCloneFailure::oldGit,
                                  errorOutput.mid(at + marker.size(), end - at - marker.size()));
  }
  const QString detail = lastLines(errorOutput);
  const QString lower = errorOutput.toLower();
  const auto holds = [&lower](std::initializer_list<const char*> words) {
    for (const char* word : words) {
      if (lower.contains(QLatin1String(word))) return true;
    }
    return false;
  };
  GitCloneFailure failure = GitCloneFailure::other;
  if (holds({"repository not found", "not found"})) {
    failure = GitCloneFailure::notFound;
  } else if (holds({"authentication failed", "could not read username"}) || holdsStatus403(lower)) {
    failure = GitCloneFailure::auth;
  } else if (holds({"could not resolve host", "unable to access", "timed out"})) {
    failure = GitCloneFailure::network;
  }
  return GitCloneResult::failed(failure, detail);
}

}  // namespace quorindal
