#pragma once

// The Performance tool without a window: which measures of the page's report show, in order,
// and the scale of the milestone bars.

#include "web/inspector/inspector_records.h"

#include <QList>
#include <QString>

namespace quorindal {

struct PerfMeasure {
  QString key;  // "dns", "first-paint", …
  double ms = 0;
  bool operator==(const PerfMeasure&) const = default;
};

// The connection phases above 0, in their order: redirect, dns, connect, tls, ttfb, response.
QList<PerfMeasure> perfPhases(const PerfReport& report);
// The paint milestones above 0, then the document milestones above 0.
QList<PerfMeasure> perfMilestones(const PerfReport& report);
// The largest of 1 and the six milestones: the latest fills its whole track.
double perfScale(const PerfReport& report);
// The resource types, the most bytes first.
QList<std::pair<QString, std::pair<qint64, qint64>>> perfTypes(const PerfReport& report);
// A report that says nothing: no timing and no resource.
bool perfEmpty(const PerfReport& report);

}  // namespace quorindal
