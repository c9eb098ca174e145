#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>
#include <optional>

namespace quorindal {

// The outcome of a short local command: exit code -1 when it did not start, crashed or ran
// out of time, and then no output.
struct LocalRunResult {
  int exitCode = -1;
  QString standardOutput;
};

// The programs of this computer as the local-share code sees them: finding one, reading its
// version, running a short command. None of these fail; they answer none, -1 or "".
class LocalPrograms {
 public:
  static constexpr std::chrono::seconds kRunLimit{10};

  virtual ~LocalPrograms() = default;

  // Runs `program` with `args` (no shell around it) in the inherited environment with
  // `environment` laid over it; at most kRunLimit.
  virtual QCoro::Task<LocalRunResult> run(QString program, QStringList args,
                                          std::map<QString, QString> environment) = 0;
  // The full path of `name` in PATH or the usual install folders, else a working copy next to
  // this program.
  virtual QCoro::Task<std::optional<QString>> findExecutable(QString name) = 0;
  // The first line the program prints for -v, -V or --version, in that order of trying.
  virtual QCoro::Task<std::optional<QString>> versionLine(QString program) = 0;
};

}  // namespace quorindal
