#include "core/device_reset.h"

#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "core/task_within.h"

namespace quorindal {

QStringList DeviceReset::stepNames() const {
  QStringList names;
  for (const DeviceResetStep& step : steps_) names << step.name;
  return names;
}

QCoro::Task<QStringList> DeviceReset::run(bool wipe) {
  QStringList failed;
  const QList<DeviceResetStep> steps = steps_;  // a step may not change the list under us
  for (const DeviceResetStep& step : steps) {
    if (step.onlyWhenWiping && !wipe) continue;
    QString problem;
    try {
      QCoro::Task<void> work = step.run();
      QCoro::Task<bool> bounded = completesWithin(clock_, std::move(work), stepLimit_);
      const bool inTime = co_await std::move(bounded);
      if (!inTime) problem = QStringLiteral("did not finish in time");
    } catch (const std::exception& error) {
      problem = QStringLiteral("failed (") + errorTypeName(error) + QStringLiteral(")");
    } catch (...) {
      problem = QStringLiteral("failed");
    }
    if (!problem.isEmpty()) {
      diag(QStringLiteral("device reset: ") + step.name + QLatin1Char(' ') + problem + QStringLiteral("; going on"));
      failed << step.name;
    }
  }
  co_return failed;
}

}  // namespace quorindal
