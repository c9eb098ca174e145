#pragma once

#include <QString>

#include <optional>

namespace quorindal {

// The shell command line that runs a file, or starts it under a debugger, on the machine where
// it lives. Only text: the caller changes into the file's folder first and sends the line to a
// POSIX shell. The path is always one single-quoted word.
class RunCommands {
 public:
  static std::optional<QString> run(const QString& languageId, const QString& path);
  static std::optional<QString> debug(const QString& languageId, const QString& path);
  // The program `run` starts, shown on the run button.
  static std::optional<QString> runner(const QString& languageId);
};

}  // namespace quorindal
