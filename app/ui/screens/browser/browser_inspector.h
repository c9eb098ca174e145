#pragma once

// The Inspector tool: a tool row (pick, search, the page overlays), the page's DOM tree with
// its breadcrumb, and the selected element's details in nine tabs. Thin over
// InspectorPanelModel and DomTreeModel; the selection lives in the page's WebInspector.

#include "ui/screens/browser/browser_dom_tree_model.h"
#include "ui/screens/browser/browser_inspector_model.h"

#include <QWidget>

#include <memory>

class QStackedWidget;

namespace quorindal {

class BrowserRowList;
class VoIconButton;
class VoTabs;
class VoText;
class VoTextField;
class WebPage;

// The outline of the document and the breadcrumb of the selected element.
class BrowserDomTree : public QWidget {
  Q_OBJECT

 public:
  BrowserDomTree(std::shared_ptr<WebPage> page, QWidget* parent);
  ~BrowserDomTree() override;

  DomTreeModel& model() { return *model_; }
  BrowserRowList* list() const { return list_; }
  QList<DomRow> rows() const { return rows_; }
  QStringList crumbs() const;

  // The drag and drop of rows carries the node id under this type.
  static QString mimeType();
  std::optional<std::pair<QString, DropPlace>> dropHover() const { return dropHover_; }
  // Moves `dragged` before, after or inside the row `target`; a refusal says why.
  QCoro::Task<void> drop(QString dragged, QString target, DropPlace place);
  QCoro::Task<void> menu(DomNode node, QPoint global);
  QCoro::Task<void> editAttribute(QString id, QString name, QString value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) const;
  void press(int row, QPoint at);
  void startDrag(int row);
  void setDropHover(std::optional<std::pair<QString, DropPlace>> hover);

  std::shared_ptr<WebPage> page_;
  std::unique_ptr<DomTreeModel> model_;
  QList<DomRow> rows_;
  BrowserRowList* list_ = nullptr;
  QWidget* crumbBar_ = nullptr;
  VoText* empty_ = nullptr;
  std::optional<std::pair<QString, DropPlace>> dropHover_;
  std::optional<std::pair<int, QPoint>> pressed_;
  Lifetime life_;
};

class BrowserInspectorPanel : public QWidget {
  Q_OBJECT

 public:
  BrowserInspectorPanel(std::shared_ptr<WebPage> page, bool compact, QWidget* parent);
  ~BrowserInspectorPanel() override;

  InspectorPanelModel& model() { return *model_; }
  BrowserDomTree* tree() const { return tree_; }
  QWidget* details() const { return details_; }
  // The view of the details tab shown, when that tab has one.
  QWidget* detailView() const { return view_; }

 private:
  void buildToolRow(QWidget* row);
  void showSearch();
  void showToggles();
  void showPane();
  void showDetails();
  // Shows the tab's view for the selected element, or for none on the page-wide tabs.
  void showView(DetailTab tab, const ElementDetailsPtr& selected);
  void dropView();

  std::shared_ptr<WebPage> page_;
  std::unique_ptr<InspectorPanelModel> model_;
  VoIconButton* pick_ = nullptr;
  VoTextField* search_ = nullptr;
  VoText* counter_ = nullptr;
  VoIconButton* previous_ = nullptr;
  VoIconButton* next_ = nullptr;
  QList<VoIconButton*> toggles_;
  VoIconButton* layout_ = nullptr;
  QWidget* body_ = nullptr;
  BrowserDomTree* tree_ = nullptr;
  QWidget* details_ = nullptr;
  VoTabs* tabs_ = nullptr;
  QStackedWidget* content_ = nullptr;
  VoText* prompt_ = nullptr;
  VoText* header_ = nullptr;
  VoText* size_ = nullptr;
  QWidget* headerRow_ = nullptr;
  QWidget* view_ = nullptr;
  std::optional<DetailTab> viewTab_;
  Lifetime life_;
};

}  // namespace quorindal
