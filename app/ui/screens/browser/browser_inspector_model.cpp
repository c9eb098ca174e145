/*
 * Drives the inspector panel's search and pane choice without touching a widget. Finding stores
 * the hits the page's inspector returns and selects the first; stepping moves through the stored
 * hits and selects the one it lands on. On a compact panel a selection made anywhere brings up the
 * details pane.
 */
#include "ui/screens/browser/browser_inspector_model.h"

#include "core/ignoring_failure.h"
#include "web/inspector/web_inspector.h"

namespace quorindal {

QString detailTabName(DetailTab tab) {
  switch (tab) {
    case DetailTab::rules:
      return QStringLiteral("rules");
    case DetailTab::computed:
      return QStringLiteral("computed");
    case DetailTab::box:
      return QStringLiteral("box");
    case DetailTab::variables:
      return QStringLiteral("variables");
    case DetailTab::layout:
      return QStringLiteral("layout");
    case DetailTab::fonts:
      return QStringLiteral("fonts");
    case DetailTab::animations:
      return QStringLiteral("animations");
    case DetailTab::a11y:
      return QStringLiteral("a11y");
    case DetailTab::listeners:
      break;
  }
  return QStringLiteral("listeners");
}

bool detailTabNeedsSelection(DetailTab tab) {
  return tab != DetailTab::variables && tab != DetailTab::fonts && tab != DetailTab::animations;
}

QString searchCounter(const InspectorSearch& search) {
  if (search.hits.isEmpty() || search.index < 0) return {};
  return QString::number(search.index + 1) + QLatin1Char('/') + QString::number(search.hits.size());
}

InspectorSearch steppedSearch(InspectorSearch search, int step) {
  const int count = int(search.hits.size());
  if (count == 0) return search;
  // The remainder of a negative number is negative in C++, so count is added before the second
  // remainder. With 5 hits, index 0 and step -1 give -1, then 4; index 4 and step 1 give 0.
  search.index = ((search.index + step) % count + count) % count;
  return search;
}

InspectorPanelModel::InspectorPanelModel(WebInspector& inspector, bool compact)
    : compact(compact), inspector_(inspector) {
  // With search as the context object the connection ends when the model's members are destroyed.
  // Losing the selection doesn't switch the pane back.
  QObject::connect(&inspector_.selectedId, &NotifierSignals::changed, &search, [this] {
    if (this->compact && inspector_.selectedId.value()) showDetails.set(true);
  });
}

QCoro::Task<void> InspectorPanelModel::find(QString text) {
  const QString query = text.trimmed();
  if (query.isEmpty()) {
    search.set({});
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QList<SearchHit>> asking = inspector_.search(query);
  const QList<SearchHit> hits = co_await std::move(asking);
  // The model may have been destroyed while the search ran, so no member is touched before this
  // check.
  if (guard.gone()) co_return;
  search.set(InspectorSearch{hits, hits.isEmpty() ? -1 : 0});
  if (hits.isEmpty()) co_return;
  QCoro::Task<ElementDetailsPtr> selecting = inspector_.select(hits.first().id);
  co_await std::move(selecting);
}

void InspectorPanelModel::step(int by) {
  const InspectorSearch& now = search.value();
  if (now.hits.isEmpty()) return;
  const InspectorSearch next = steppedSearch(now, by);
  search.set(next);
  // The lambda captures nothing because captures would die with the temporary lambda while its
  // coroutine is still suspended; parameters are kept in the coroutine's frame.
  ignoringFailure([](WebInspector& inspector, QString id) -> QCoro::Task<void> {
    QCoro::Task<ElementDetailsPtr> selecting = inspector.select(std::move(id));
    co_await std::move(selecting);
  }(inspector_, next.hits[next.index].id));
}

}  // namespace quorindal

namespace quorindal {

QString elementSizeText(const ElementDetails& details) {
  return QString::number(qRound(details.rect[2])) + QStringLiteral(" \u00d7 ") +
         QString::number(qRound(details.rect[3]));
}

}  // namespace quorindal
