#pragma once

// What a clone reports, and how git's output (from this computer or a host) is read into it.
// The output comes from outside: only bounded parts of it are read.

#include <QString>

#include <optional>

namespace quorindal {

// Why a clone did not happen. The order is the order of the failure texts.
enum class GitCloneFailure { noGit, oldGit, exists, auth, notFound, network, notConnected, other };

// The outcome of one clone: a path exactly when it succeeded.
struct GitCloneResult {
  std::optional<QString> path;
  std::optional<GitCloneFailure> failure;
  // The version for oldGit, the last lines of git's error output, or an unexpected error's text.
  std::optional<QString> detail;

  static GitCloneResult success(QString path) { return {std::move(path), std::nullopt, std::nullopt}; }
  static GitCloneResult failed(GitCloneFailure failure, std::optional<QString> detail = std::nullopt) {
    return {std::nullopt, failure, std::move(detail)};
  }
  bool succeeded() const { return path.has_value(); }
  bool operator==(const GitCloneResult&) const = default;
};

// The remote script's exit codes.
inline constexpr int kCloneExitNoGit = 90;
inline constexpr int kCloneExitExists = 91;
inline constexpr int kCloneExitOldGit = 93;
inline constexpr int kCloneExitNoHeader = 97;

// How much of a remote clone's output is searched for the path marker, and how much of git's
// error output is read for its failure.
inline constexpr qsizetype kMaxCloneOutputTail = 16 * 1024;
inline constexpr qsizetype kMaxCloneErrorOutput = 64 * 1024;

// The folder after the last line that begins with "quorindal:path:", to the output's end less
// one line feed (a folder's name may hold line feeds), if any.
std::optional<QString> pathFromCloneOutput(const QString& output);

// The failure of a clone that ended with a non-zero or no exit code (GitClone::classify).
GitCloneResult classifyCloneFailure(std::optional<int> exitCode, const QString& errorOutput);

}  // namespace quorindal
