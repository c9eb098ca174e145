#pragma once

// The inspector's reading tabs: the selected element's computed style, its accessibility facts
// and its event listeners, and the custom properties of the element or of the page. What they
// show comes from browser_detail_models.h; these widgets only draw it and ask for changes.

#include "core/lifetime.h"
#include "ui/screens/browser/browser_detail_models.h"
#include "ui/screens/browser/browser_style_views.h"

#include <QWidget>

#include <memory>

namespace quorindal {

class BrowserRowList;
class VoSegmentedBase;
class VoText;
class VoTextField;
class WebPage;

// Every computed property with a filter; a click, Enter or Ctrl+C on a row copies it. The
// filter stays while other elements are selected.
class BrowserComputedView : public QWidget {
  Q_OBJECT

 public:
  explicit BrowserComputedView(QWidget* parent);
  void setDetails(ElementDetailsPtr details);
  const TextPairs& rows() const { return rows_; }
  VoTextField* filterField() const { return filter_; }
  BrowserRowList* list() const { return list_; }
  void copyRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void paintRow(QPainter& painter, const QRect& rect, int row, bool hovered);

  ElementDetailsPtr details_;
  QString filterText_;
  TextPairs rows_;
  int current_ = 0;  // the row the keyboard is on
  VoTextField* filter_ = nullptr;
  VoText* count_ = nullptr;
  BrowserRowList* list_ = nullptr;
};

// The accessibility facts the page computed, its warning first.
class BrowserA11yView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserA11yView(ElementDetailsPtr details, QWidget* parent);
};

// The event listeners the page could detect.
class BrowserListenersView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserListenersView(ElementDetailsPtr details, QWidget* parent);
};

// The custom properties of the element or the page: filtered, edited (colours live, through the
// colour dialog) and added. The page's list is kept while other elements are selected.
class BrowserVariablesView : public BrowserDetailsList {
  Q_OBJECT

 public:
  BrowserVariablesView(std::shared_ptr<WebPage> page, ElementDetailsPtr details, QWidget* parent);
  void setDetails(ElementDetailsPtr details);
  VariablesModel& model() { return model_; }
  QCoro::Task<void> edit(CssVariable variable);
  QCoro::Task<void> add();

 private:
  void buildRows();

  std::shared_ptr<WebPage> page_;
  VariablesModel model_;
  VoSegmentedBase* scope_ = nullptr;
  QWidget* rows_ = nullptr;
  Lifetime life_;
};

}  // namespace quorindal
