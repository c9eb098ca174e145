#pragma once

// The SQL console's logic, without a window: the editor's first text, what Run sends (the
// selection, else the whole text), the last result and the last failure, one statement at a
// time, the session's history as the menu shows it, and the pane split.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "db/db_session.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

namespace quorindal {

class AppLocalizations;

struct SqlConsoleState {
  std::shared_ptr<const DbResult> result;  // the last successful result
  std::optional<QString> error;            // the last failure
  bool running = false;
  double editorFraction = 0.38;
  bool operator==(const SqlConsoleState&) const = default;
};

// One entry of the history menu.
struct SqlHistoryEntry {
  QString sql;
  QString label;  // the statement with every run of white space folded into one blank
  bool failed = false;
  QString detail;  // the failure, or "n rows · t ms"
};

class SqlConsoleController : public QObject {
  Q_OBJECT

 public:
  // `database`: the picked table's database, else the connection's own, else none.
  SqlConsoleController(DbSession& session, std::optional<QString> database, QObject* parent = nullptr);
  ~SqlConsoleController() override;

  const Notifier<SqlConsoleState>& state() const { return state_; }
  const SqlConsoleState& current() const { return state_.value(); }
  DbSession* session() const { return session_; }

  // "SELECT * FROM " and the quoted database and a dot, ready for a table name; empty without one.
  QString initialText() const;
  // The database, else the engine's name.
  QString headerLabel() const;

  // Runs `selection` when it holds anything but blanks, else `whole`, trimmed; nothing when that
  // is empty or a statement is running. A failure keeps the last result.
  QCoro::Task<void> run(QString selection, QString whole);
  // Asks the server to stop the running statement; it then ends with the server's failure.
  QCoro::Task<void> cancel();

  // The newest entries of the session's history (at most `limit`), newest first.
  std::vector<SqlHistoryEntry> history(const AppLocalizations& t, int limit) const;
  // The status line: the row count and time of a result with columns, else its affected rows.
  QString summary(const AppLocalizations& t) const;
  // What the grid says without rows: "No result", or the affected rows of a statement.
  QString emptyText(const AppLocalizations& t) const;

  // Moves the split by a drag of `dy` pixels over a console `height` high.
  void drag(int dy, int height);
  // The editor pane's height in a console `height` high: its share, within 90 and height − 120
  // (the 90 wins in a console too low for both).
  int editorHeight(int height) const;

  static QString foldWhitespace(const QString& sql);

 private:
  QPointer<DbSession> session_;
  std::optional<QString> database_;
  Notifier<SqlConsoleState> state_;
  Lifetime life_;
};

}  // namespace quorindal
