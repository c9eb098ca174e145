/*
 * Runs each local program to its end in a child process of its own, without blocking the caller's
 * thread.
 */
#pragma once

#include "ssh/local/local_programs.h"

namespace quorindal {

// LocalPrograms over QProcess.
class SystemLocalPrograms : public LocalPrograms {
 public:
  explicit SystemLocalPrograms(std::chrono::milliseconds runLimit = kRunLimit) : runLimit_(runLimit) {}

  QCoro::Task<LocalRunResult> run(QString program, QStringList args, std::map<QString, QString> environment) override;
  QCoro::Task<std::optional<QString>> findExecutable(QString name) override;
  QCoro::Task<std::optional<QString>> versionLine(QString program) override;

 private:
  // Covers starting and finishing separately, so one slow program can take nearly twice this.
  std::chrono::milliseconds runLimit_;
};

}  // namespace quorindal
