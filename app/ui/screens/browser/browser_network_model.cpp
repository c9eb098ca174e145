/*
 * Sorts the resources a page loaded into classes and turns them into the list, cells and total
 * that the Network tool shows. netShown keeps an entry when its class from netTypeOf fits the
 * chosen filter and the typed text occurs in it. The other functions read an entry alone, and none
 * of them keeps state between calls.
 */
#include "ui/screens/browser/browser_network_model.h"

#include <QRegularExpression>

#include <cmath>

namespace quorindal {

// The order of the tests decides mixed cases: a resource reported as "fetch" whose path ends in
// ".js" is a script, because the ending is tried before the fetch types.
NetType netTypeOf(const ResourceEntry& entry) {
  const QString t = entry.type.toLower();
  QString p = entry.url.toLower();
  if (const qsizetype query = p.indexOf(QLatin1Char('?')); query >= 0) p.truncate(query);
  static const QRegularExpression image(QStringLiteral("\\.(png|jpe?g|gif|webp|svg|avif|ico)$"));
  static const QRegularExpression font(QStringLiteral("\\.(woff2?|ttf|otf|eot)$"));
  if (t == QLatin1String("document") || t == QLatin1String("navigation")) return NetType::doc;
  if (t == QLatin1String("script") || p.endsWith(QLatin1String(".js")) || p.endsWith(QLatin1String(".mjs")))
    return NetType::script;
  if (t == QLatin1String("css") || p.endsWith(QLatin1String(".css"))) return NetType::css;
  if (t == QLatin1String("img") || t == QLatin1String("image") || image.match(p).hasMatch()) return NetType::img;
  if (t == QLatin1String("fetch") || t == QLatin1String("xmlhttprequest") || t == QLatin1String("beacon"))
    return NetType::xhr;
  if (t == QLatin1String("font") || font.match(p).hasMatch()) return NetType::font;
  return NetType::other;
}

// A missing status counts as 0, so an entry that has neither an error nor a status is not a
// failure.
bool netFailed(const ResourceEntry& entry) { return entry.error.has_value() || entry.status.value_or(0) >= 400; }

QList<ResourceEntry> netShown(const QList<ResourceEntry>& entries, NetType type, const QString& text) {
  const QString q = text.trimmed().toLower();
  QList<ResourceEntry> out;
  for (const ResourceEntry& e : entries) {
    if (type != NetType::all && netTypeOf(e) != type) continue;
    // The address is compared lower-cased, the type as the view reported it.
    if (!q.isEmpty() && !e.url.toLower().contains(q) && !e.type.contains(q)) continue;
    out.append(e);
  }
  return out;
}

QString netStatusText(const ResourceEntry& entry) {
  if (entry.error) return QStringLiteral("\u2715");
  return entry.status ? QString::number(*entry.status) : QString();
}

QString netDurationText(const ResourceEntry& entry) {
  // NaN and infinity have no whole number to round to, so they read as no duration.
  if (!entry.duration || !std::isfinite(*entry.duration)) return {};
  return QString::number(std::llround(*entry.duration)) + QStringLiteral(" ms");
}

// An address without a measured size adds 0, and one listed twice adds its size twice.
qint64 netKnownBytes(const QList<ResourceEntry>& entries, const QMap<QString, qint64>& sizes) {
  qint64 sum = 0;
  for (const ResourceEntry& e : entries) sum += sizes.value(e.url, 0);
  return sum;
}

}  // namespace quorindal
