/*
 * Sends one SQL statement at a time to a database session and keeps what the console shows of it:
 * the last result, the last failure, the running flag and the editor's share of the height. run()
 * marks the state as running, awaits the session and writes the outcome back, while cancel() only
 * signals the session and leaves the flag to run(). The text methods read that state or the
 * session's history and change nothing. The session is held weakly, so methods that use it first
 * check that it still exists.
 */
#include "ui/screens/data/sql_console_controller.h"

#include "db/db_exception.h"
#include "l10n/app_localizations.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/data/data_views_metrics.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace quorindal {

namespace {

QString engineName(DbEngine engine) {
  switch (engine) {
    case DbEngine::mysql:
      return QStringLiteral("MySQL");
    case DbEngine::mariadb:
      return QStringLiteral("MariaDB");
    case DbEngine::postgres:
      return QStringLiteral("PostgreSQL");
  }
  return {};
}

// Whole milliseconds by integer division, so 1999 µs gives 1 and anything under 1000 µs gives 0.
QString milliseconds(std::chrono::microseconds elapsed) { return QString::number(elapsed.count() / 1000); }

}  // namespace

SqlConsoleController::SqlConsoleController(DbSession& session, std::optional<QString> database, QObject* parent)
    : QObject(parent), session_(&session), database_(std::move(database)) {
  state_.update([](SqlConsoleState& s) { s.editorFraction = data::kConsoleEditorFraction; });
}

SqlConsoleController::~SqlConsoleController() { life_.end(); }

QString SqlConsoleController::initialText() const {
  if (!database_ || !session_) return {};
  return QStringLiteral("SELECT * FROM ") + session_->quote(*database_) + '.';
}

QString SqlConsoleController::headerLabel() const {
  if (database_) return *database_;
  return session_ ? engineName(session_->connection().engine()) : QString();
}

QString SqlConsoleController::foldWhitespace(const QString& sql) {
  // Line breaks and tabs fold too: "SELECT 1", a line break and "  FROM t" become "SELECT 1 FROM
  // t".
  static const QRegularExpression runs(QStringLiteral("\\s+"));
  return QString(sql).replace(runs, QStringLiteral(" ")).trimmed();
}

QCoro::Task<void> SqlConsoleController::run(QString selection, QString whole) {
  // A selection of blanks counts as none: with "  " selected and "SELECT 1" in the editor, "SELECT
  // 1" is sent.
  const QString statement = (selection.trimmed().isEmpty() ? whole : selection).trimmed();
  // The flag is set before the first co_await, so a second call made while the query is pending
  // ends here.
  if (statement.isEmpty() || current().running) co_return;
  state_.update([](SqlConsoleState& s) {
    s.running = true;
    s.error.reset();
  });
  const LifetimeGuard guard = life_.guard();
  if (!session_) {
    state_.update([](SqlConsoleState& s) {
      s.running = false;
      s.error = QStringLiteral("closed");
    });
    co_return;
  }
  try {
    QCoro::Task<DbResult> running = session_->query(statement);
    DbResult result = co_await std::move(running);
    // The controller may have been destroyed during the wait; state_ must not be touched then.
    if (guard.gone()) co_return;
    auto held = std::make_shared<const DbResult>(std::move(result));
    state_.update([&](SqlConsoleState& s) {
      s.result = held;
      s.running = false;
    });
  } catch (const DbException& e) {
    if (guard.gone()) co_return;
    state_.update([&](SqlConsoleState& s) {
      s.error = e.shown();  // the last result stays under the error
      s.running = false;
    });
  } catch (...) {
    // Without this reset the check at the top would turn away every later run.
    if (!guard.gone()) state_.update([](SqlConsoleState& s) { s.running = false; });
    throw;
  }
}

QCoro::Task<void> SqlConsoleController::cancel() {
  if (!current().running || !session_) co_return;
  QCoro::Task<void> cancelling = session_->cancel();
  co_await std::move(cancelling);
}

std::vector<SqlHistoryEntry> SqlConsoleController::history(const AppLocalizations& t, int limit) const {
  std::vector<SqlHistoryEntry> entries;
  if (!session_) return entries;
  for (const DbQueryRecord& r : session_->history()) {
    // A limit of 0 or less gives an empty list; a missing row count or time below counts as 0.
    if (int(entries.size()) >= limit) break;
    SqlHistoryEntry entry{.sql = r.sql, .label = foldWhitespace(r.sql), .failed = r.error.has_value(), .detail = {}};
    entry.detail = r.error ? *r.error
                           : t.text(data_texts::consoleRowsAndTime,
                                    {{"rows", t.count(data_texts::consoleRows, r.rows.value_or(0))},
                                     {"ms", milliseconds(r.elapsed.value_or(std::chrono::microseconds(0)))}});
    entries.push_back(entry);
  }
  return entries;
}

QString SqlConsoleController::summary(const AppLocalizations& t) const {
  const auto& result = current().result;
  if (!result) return {};
  if (result->columns.isEmpty()) return t.count(data_texts::consoleAffected, result->affectedRows);
  return t.text(data_texts::consoleRowsAndTime, {{"rows", t.count(data_texts::consoleRows, result->rowCount())},
                                                 {"ms", milliseconds(result->elapsed)}});
}

QString SqlConsoleController::emptyText(const AppLocalizations& t) const {
  const auto& result = current().result;
  if (!result) return {};
  return result->columns.isEmpty() ? t.count(data_texts::consoleAffected, result->affectedRows)
                                   : t.text(data_texts::consoleNoResult);
}

void SqlConsoleController::drag(int dy, int height) {
  if (height <= 0) return;
  state_.update([&](SqlConsoleState& s) {
    s.editorFraction =
        std::clamp(s.editorFraction + double(dy) / height, data::kConsoleFractionMin, data::kConsoleFractionMax);
  });
}

int SqlConsoleController::editorHeight(int height) const {
  const int wanted = int(std::lround(current().editorFraction * height));
  // std::max comes last so the minimum wins: at a height of 180 the upper bound is 60 and the
  // result 90. std::clamp would be undefined with its bounds crossed like that.
  return std::max(data::kConsoleEditorMin, std::min(wanted, height - data::kConsoleBelowEditorMin));
}

}  // namespace quorindal
