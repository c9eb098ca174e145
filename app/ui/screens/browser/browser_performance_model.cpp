/*
 * Picks the measures of a performance report that are worth a row and puts them in a fixed order,
 * with the scale for the milestone bars. The key tables decide both the choice and the order.
 */
#include "ui/screens/browser/browser_performance_model.h"

#include <algorithm>

namespace quorindal {
namespace {

const char* const kPhases[] = {"redirect", "dns", "connect", "tls", "ttfb", "response"};
const char* const kPaints[] = {"first-paint", "first-contentful-paint", "largest-contentful-paint"};
const char* const kDocument[] = {"domInteractive", "domContentLoaded", "load"};

// A key the report lacks reads as 0, so a missing measure and one of 0 ms both get no row.
void addAbove0(QList<PerfMeasure>& out, const QMap<QString, double>& from, const char* key) {
  const double ms = from.value(QString::fromLatin1(key), 0);
  if (ms > 0) out.append({QString::fromLatin1(key), ms});
}

}  // namespace

QList<PerfMeasure> perfPhases(const PerfReport& report) {
  QList<PerfMeasure> out;
  for (const char* key : kPhases) addAbove0(out, report.timing, key);
  return out;
}

QList<PerfMeasure> perfMilestones(const PerfReport& report) {
  QList<PerfMeasure> out;
  for (const char* key : kPaints) addAbove0(out, report.paints, key);
  for (const char* key : kDocument) addAbove0(out, report.timing, key);
  return out;
}

double perfScale(const PerfReport& report) {
  // Starting from 1 keeps the caller's division valid when there are no milestones.
  double scale = 1;
  for (const PerfMeasure& m : perfMilestones(report)) scale = std::max(scale, m.ms);
  return scale;
}

QList<std::pair<QString, std::pair<qint64, qint64>>> perfTypes(const PerfReport& report) {
  QList<std::pair<QString, std::pair<qint64, qint64>>> out;
  for (auto it = report.byType.begin(); it != report.byType.end(); ++it) out.append({it.key(), it.value()});
  // The second number of the pair is the bytes, the first the count. The stable sort leaves types
  // of equal bytes in the order of byType.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
  return out;
}

bool perfEmpty(const PerfReport& report) { return report.timing.isEmpty() && report.count == 0; }

}  // namespace quorindal
