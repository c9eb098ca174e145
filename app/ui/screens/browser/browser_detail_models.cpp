/*
 * Prepares the rows of the inspector's detail tabs and carries changes of CSS variables to the
 * page. The computed and accessibility parts are plain functions from name and value pairs to
 * sorted rows. The variables model picks its source by scope, either the selected element's
 * details or the list last loaded from the page, and filters it on request. Changes go through the
 * inspector asynchronously and are normally followed by a reload, whose result is published
 * through a notifier. After each wait the model checks that it still exists before touching its
 * members.
 */
#include "ui/screens/browser/browser_detail_models.h"

#include "web/inspector/web_inspector.h"

#include <algorithm>
#include <array>

namespace quorindal {

TextPairs computedRows(const TextPairs& computed, const QString& filter) {
  const QString needle = filter.trimmed().toLower();
  TextPairs rows;
  for (const auto& [name, value] : computed) {
    if (value.isEmpty()) continue;
    if (!needle.isEmpty() && !name.contains(needle) && !value.toLower().contains(needle)) continue;
    rows.append({name, value});
  }
  // Character codes, not the locale: "-webkit-…" comes before the letters.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return rows;
}

QString computedCopyText(const std::pair<QString, QString>& row) {
  return row.first + QStringLiteral(": ") + row.second + QLatin1Char(';');
}

A11yFacts a11yFacts(const TextPairs& a11y) {
  static const std::array<QLatin1String, 6> kFirst{QLatin1String("role"),      QLatin1String("name"),
                                                   QLatin1String("focusable"), QLatin1String("tabindex"),
                                                   QLatin1String("contrast"),  QLatin1String("lang")};
  // A key outside the list gets 6, the size of the array, so it sorts after "lang" at 5; keys that
  // share a rank are then ordered by name.
  const auto rank = [](const QString& key) {
    const auto at = std::find(kFirst.begin(), kFirst.end(), key);
    return int(at - kFirst.begin());
  };
  A11yFacts facts;
  for (const auto& [key, value] : a11y) {
    if (key == QLatin1String("warning")) {
      facts.warning = value;
      continue;
    }
    // Empty values are skipped before the search for a repeated key, so an empty repeat does not
    // wipe out an earlier value.
    if (value.isEmpty()) continue;
    // A key the page sends twice is shown once, with its last value.
    const auto same =
        std::find_if(facts.lines.begin(), facts.lines.end(), [&](const auto& l) { return l.first == key; });
    if (same != facts.lines.end())
      same->second = value;
    else
      facts.lines.append({key, value});
  }
  std::stable_sort(facts.lines.begin(), facts.lines.end(), [&](const auto& a, const auto& b) {
    const int ra = rank(a.first), rb = rank(b.first);
    return ra != rb ? ra < rb : a.first < b.first;
  });
  return facts;
}

VariablesModel::VariablesModel(WebInspector& inspector, ElementDetailsPtr details)
    : pageScope(!details), inspector_(inspector), details_(std::move(details)) {}

// Only the details change here: the scope stays as it was and no notifier fires, so the caller has
// to redraw.
void VariablesModel::setDetails(ElementDetailsPtr details) { details_ = std::move(details); }

QList<CssVariable> VariablesModel::shown() const {
  QList<CssVariable> source;
  // Before the page's first answer this is an empty list, which looks the same as a page without
  // variables.
  if (pageScope.value())
    source = pageVariables.value().value_or(QList<CssVariable>{});
  else if (details_)
    source = details_->vars;
  const QString needle = filter.value().trimmed().toLower();
  if (needle.isEmpty()) return source;
  QList<CssVariable> kept;
  for (const CssVariable& v : source) {
    if (v.name.contains(needle) || v.value.toLower().contains(needle)) kept.append(v);
  }
  return kept;
}

std::optional<QString> VariablesModel::target() const {
  if (pageScope.value() || !details_) return std::nullopt;
  return details_->id;
}

QCoro::Task<void> VariablesModel::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QList<CssVariable>> asking = inspector_.allVariables();
  QList<CssVariable> all = co_await std::move(asking);
  // The model may have been destroyed during the wait, and then pageVariables is gone too.
  if (guard.gone()) co_return;
  pageVariables.set(std::move(all));
}

QCoro::Task<void> VariablesModel::set(QString name, QString value, bool reload) {
  const LifetimeGuard guard = life_.guard();
  // target() is worked out before the wait, so choosing another element meanwhile does not
  // redirect this change.
  QCoro::Task<void> setting = inspector_.setVariable(std::move(name), std::move(value), target());
  co_await std::move(setting);
  if (guard.gone() || !reload) co_return;
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> VariablesModel::add(QString name, QString value) {
  QCoro::Task<void> setting = set(customName(name), std::move(value));
  co_await std::move(setting);
}

// " accent " becomes "--accent", while "--accent" is kept as it is.
QString VariablesModel::customName(const QString& name) {
  const QString trimmed = name.trimmed();
  return trimmed.startsWith(QLatin1String("--")) ? trimmed : QStringLiteral("--") + trimmed;
}

}  // namespace quorindal
