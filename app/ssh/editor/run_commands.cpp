#include "ssh/editor/run_commands.h"

#include "ssh/editor/git_clone.h"

#include <QHash>

namespace quorindal {
namespace {

// A command: the program it starts, and the line with "%1" standing for the quoted path.
struct Command {
  QString program;
  QString line;
};

// C and C++ build into a folder made for this run alone: a fixed name in the shared temporary
// folder could be another user's file, which breaks the build or runs their program instead.
QString compiled(const QString& compiler, const QString& flags, const QString& binary, const QString& start) {
  return QStringLiteral("d=$(mktemp -d) && %1%2 %3 -o \"$d/%4\" && %5")
      .arg(compiler, flags, QStringLiteral("%1"), binary, start);
}

// lldb where the host has it, else gdb (what most Linux hosts carry).
QString underDebugger(const QString& binary) {
  return QStringLiteral("if command -v lldb >/dev/null 2>&1; then lldb \"$d/%1\"; else gdb \"$d/%1\"; fi").arg(binary);
}

const QHash<QString, Command>& runs() {
  static const QHash<QString, Command> table = {
      {"python", {"python3", "python3 %1"}},
      {"javascript", {"node", "node %1"}},
      {"typescript", {"npx", "npx tsx %1"}},
      {"php", {"php", "php %1"}},
      {"bash", {"bash", "bash %1"}},
      {"dart", {"dart", "dart run %1"}},
      {"go", {"go", "go run %1"}},
      {"ruby", {"ruby", "ruby %1"}},
      {"perl", {"perl", "perl %1"}},
      {"lua", {"lua", "lua %1"}},
      {"r", {"Rscript", "Rscript %1"}},
      {"swift", {"swift", "swift %1"}},
      {"kotlin", {"kotlinc", "kotlinc -script %1"}},
      {"java", {"java", "java %1"}},
      {"rust", {"cargo", "cargo run"}},
      {"c", {"cc", compiled("cc", QString(), "quorindal_run", "\"$d/quorindal_run\"")}},
      {"cpp", {"c++", compiled("c++", QString(), "quorindal_run", "\"$d/quorindal_run\"")}},
      {"elixir", {"elixir", "elixir %1"}},
      {"haskell", {"runghc", "runghc %1"}},
      {"groovy", {"groovy", "groovy %1"}},
      {"powershell", {"pwsh", "pwsh %1"}},
      {"makefile", {"make", "make"}},
      {"sql", {"mysql", "mysql < %1"}},
      {"pgsql", {"psql", "psql -f %1"}},
  };
  return table;
}

const QHash<QString, QString>& debugs() {
  static const QHash<QString, QString> table = {
      {"python", "python3 -m pdb %1"},
      {"javascript", "node inspect %1"},
      {"typescript", "node --inspect-brk --import tsx %1"},
      {"php", "php -dxdebug.mode=debug -dxdebug.start_with_request=yes %1"},
      {"bash", "bash -x %1"},
      {"dart", "dart run --pause-isolates-on-start --enable-vm-service %1"},
      {"go", "dlv debug"},
      {"ruby", "ruby -rdebug %1"},
      {"perl", "perl -d %1"},
      // The folder's name may hold blanks: one word, however it is spelt.
      {"rust", "rust-lldb target/debug/\"$(basename \"$(pwd)\")\""},
      {"c", compiled("cc", " -g", "quorindal_dbg", underDebugger("quorindal_dbg"))},
      {"cpp", compiled("c++", " -g", "quorindal_dbg", underDebugger("quorindal_dbg"))},
      {"elixir", "iex %1"},
      {"lua", "lua -i %1"},
  };
  return table;
}

// Not QString::arg: the quoted path may itself hold "%1".
QString withPath(QString line, const QString& path) { return line.replace(QLatin1String("%1"), GitClone::quote(path)); }

}  // namespace

std::optional<QString> RunCommands::run(const QString& languageId, const QString& path) {
  const auto it = runs().constFind(languageId);
  if (it == runs().constEnd()) return std::nullopt;
  return withPath(it->line, path);
}

std::optional<QString> RunCommands::debug(const QString& languageId, const QString& path) {
  const auto it = debugs().constFind(languageId);
  if (it == debugs().constEnd()) return std::nullopt;
  return withPath(*it, path);
}

std::optional<QString> RunCommands::runner(const QString& languageId) {
  const auto it = runs().constFind(languageId);
  if (it == runs().constEnd()) return std::nullopt;
  return it->program;
}

}  // namespace quorindal
