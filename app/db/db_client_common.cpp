#include "db/db_client_common.h"

namespace quorindal {

std::optional<qint64> dbWholeNumber(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 n = text->toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

QCoro::Task<std::unique_ptr<DbTurn>> takeDbTurn(std::shared_ptr<void> owner, DbLine& line) {
  QCoro::Task<void> waiting = line.takeTurn();
  co_await std::move(waiting);
  co_return std::make_unique<DbTurn>(std::move(owner), line);
}

QCoro::Task<qint64> changeOneRow(QString begin, std::function<QCoro::Task<qint64>()> change,
                                 std::function<QCoro::Task<void>(QString)> runText) {
  QCoro::Task<void> beginning = runText(begin);
  co_await std::move(beginning);
  qint64 affected = 0;
  std::exception_ptr failure;
  try {
    QCoro::Task<qint64> changing = change();
    affected = co_await std::move(changing);
  } catch (...) {
    failure = std::current_exception();
  }
  const bool keep = !failure && affected == 1;
  try {
    QCoro::Task<void> ending = runText(keep ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    co_await std::move(ending);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
  co_return affected;
}

}  // namespace quorindal
