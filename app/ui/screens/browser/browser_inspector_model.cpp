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
  search.index = ((search.index + step) % count + count) % count;
  return search;
}

InspectorPanelModel::InspectorPanelModel(WebInspector& inspector, bool compact)
    : compact(compact), inspector_(inspector) {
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
  ignoringFailure([](WebInspector& inspector, QString id) -> QCoro::Task<void> {
    QCoro::Task<ElementDetailsPtr> selecting = inspector.select(std::move(id));
    co_await std::move(selecting);
  }(inspector_, next.hits[next.index].id));
}

}  // namespace quorindal

namespace quorindal {
namespace {

QString pairsText(const TextPairs& pairs) {
  QStringList lines;
  for (const auto& [name, value] : pairs) lines << name + QStringLiteral(": ") + value;
  return lines.join(QLatin1Char('\n'));
}

QString number(double value) { return QString::number(value, 'g', 6); }

QString quadText(const Quad& quad) {
  return number(quad[0]) + QLatin1Char(' ') + number(quad[1]) + QLatin1Char(' ') + number(quad[2]) + QLatin1Char(' ') +
         number(quad[3]);
}

QString ruleText(const CssRule& rule) {
  QStringList lines;
  QString head = rule.inline_ ? QStringLiteral("element.style") : rule.selector;
  if (!rule.inherited.isEmpty()) head = QStringLiteral("/* ") + rule.inherited + QStringLiteral(" */ ") + head;
  if (!rule.media.isEmpty()) lines << QStringLiteral("@media ") + rule.media;
  lines << head + QStringLiteral(" {") +
               (rule.inline_ ? QString() : QStringLiteral("  /* ") + rule.shortSource() + QStringLiteral(" */"));
  // A switched-off declaration goes last, as a comment.
  QList<CssDeclaration> props = rule.props;
  std::stable_partition(props.begin(), props.end(), [](const CssDeclaration& d) { return !d.disabled; });
  for (const CssDeclaration& d : props) {
    QString line = d.name + QStringLiteral(": ") + d.value + (d.important ? QStringLiteral(" !important") : QString()) +
                   QLatin1Char(';');
    if (d.disabled) line = QStringLiteral("/* ") + line + QStringLiteral(" */");
    if (d.overridden) line += QStringLiteral("  (overridden)");
    lines << QStringLiteral("  ") + line;
  }
  lines << QStringLiteral("}");
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString elementSizeText(const ElementDetails& details) {
  return QString::number(qRound(details.rect[2])) + QStringLiteral(" \u00d7 ") +
         QString::number(qRound(details.rect[3]));
}

QString detailsText(DetailTab tab, const ElementDetails& details) {
  switch (tab) {
    case DetailTab::rules: {
      QStringList cards;
      for (const CssRule& rule : details.rules) cards << ruleText(rule);
      if (cards.isEmpty()) cards << QStringLiteral("element.style { }");
      return cards.join(QStringLiteral("\n\n"));
    }
    case DetailTab::computed:
      return pairsText(details.computed);
    case DetailTab::box: {
      if (!details.box) return QString();
      const BoxModel& box = *details.box;
      return QStringLiteral("margin: ") + quadText(box.margin) + QStringLiteral("\nborder: ") + quadText(box.border) +
             QStringLiteral("\npadding: ") + quadText(box.padding) + QStringLiteral("\ncontent: ") + number(box.width) +
             QStringLiteral(" \u00d7 ") + number(box.height);
    }
    case DetailTab::layout: {
      QStringList lines;
      if (!details.layout.isEmpty()) lines << QStringLiteral("display: ") + details.layout;
      for (const auto& [name, value] : details.computed) {
        if (name.startsWith(QLatin1String("grid")) || name.startsWith(QLatin1String("flex")) ||
            name == QLatin1String("gap") || name.startsWith(QLatin1String("align")) ||
            name.startsWith(QLatin1String("justify")))
          lines << name + QStringLiteral(": ") + value;
      }
      return lines.join(QLatin1Char('\n'));
    }
    case DetailTab::a11y:
      return pairsText(details.a11y);
    case DetailTab::listeners: {
      QStringList lines;
      for (const EventListenerInfo& l : details.listeners) lines << l.type + QStringLiteral("  ") + l.source;
      return lines.join(QLatin1Char('\n'));
    }
    case DetailTab::variables:
      return variablesText(details.vars);
    case DetailTab::fonts:
      return details.fonts.join(QLatin1Char('\n'));
    case DetailTab::animations:
      break;
  }
  return QString();
}

QString variablesText(const QList<CssVariable>& variables) {
  QStringList lines;
  for (const CssVariable& v : variables)
    lines << v.name + QStringLiteral(": ") + v.value + QStringLiteral("  (") + v.scope + QLatin1Char(')');
  return lines.join(QLatin1Char('\n'));
}

QString fontsText(const QList<FontInfo>& fonts) {
  QStringList lines;
  for (const FontInfo& f : fonts) {
    lines << f.family + QStringLiteral("  ") + f.weight + QLatin1Char(' ') + f.style + QStringLiteral("  ") + f.status +
                 QStringLiteral("  \u00d7") + QString::number(f.uses);
  }
  return lines.join(QLatin1Char('\n'));
}

QString animationsText(const QList<PageAnimation>& animations) {
  QStringList lines;
  for (const PageAnimation& a : animations) {
    lines << a.name + QStringLiteral("  ") + a.target + QStringLiteral("  ") + number(a.duration) +
                 QStringLiteral(" ms  ") + a.playState;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace quorindal
