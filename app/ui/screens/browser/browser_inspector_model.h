#pragma once

// The inspector panel without a window: the search and its hits, the details tab shown and, on
// a narrow window, whether the details or the tree fill the panel. The selection itself lives in
// the page's WebInspector, so every view follows a selection made anywhere.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/inspector/inspector_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <array>

namespace quorindal {

class WebInspector;

enum class DetailTab { rules, computed, box, variables, layout, fonts, animations, a11y, listeners };
inline constexpr std::array<DetailTab, 9> kDetailTabs{DetailTab::rules,      DetailTab::computed, DetailTab::box,
                                                      DetailTab::variables,  DetailTab::layout,   DetailTab::fonts,
                                                      DetailTab::animations, DetailTab::a11y,     DetailTab::listeners};
// "rules", "computed", …: the tab's name in its control's identifier.
QString detailTabName(DetailTab tab);
// The page-wide tabs show without a selection.
bool detailTabNeedsSelection(DetailTab tab);

struct InspectorSearch {
  QList<SearchHit> hits;
  int index = -1;  // the hit shown, -1 without hits
  bool operator==(const InspectorSearch&) const = default;
};

// "2/5"; empty without hits.
QString searchCounter(const InspectorSearch& search);
// The search after moving `step` hits, wrapping at both ends.
InspectorSearch steppedSearch(InspectorSearch search, int step);

class InspectorPanelModel {
 public:
  InspectorPanelModel(WebInspector& inspector, bool compact);
  ~InspectorPanelModel() { life_.end(); }
  InspectorPanelModel(const InspectorPanelModel&) = delete;
  InspectorPanelModel& operator=(const InspectorPanelModel&) = delete;

  const bool compact;
  Notifier<InspectorSearch> search;
  Notifier<DetailTab> tab{DetailTab::rules};
  // Narrow windows show one pane: the details (true) or the tree.
  Notifier<bool> showDetails{false};

  // Runs on Enter in the search field; blanks clear the hits.
  QCoro::Task<void> find(QString text);
  void step(int by);

 private:
  WebInspector& inspector_;
  Lifetime life_;
};

}  // namespace quorindal

namespace quorindal {

// "320 × 48": the element's rounded width and height.
QString elementSizeText(const ElementDetails& details);

}  // namespace quorindal
