#pragma once

// The column at the editor's left: the Explorer tab (new file and new folder, the favourites,
// then the caller's content), the Servers tab and the GitHub tab.
// Beside the editor it has its own width, dragged with the handle at its right and kept on
// this device; `fill` makes it take the room its caller gives (the narrow layout).

#include "ui/app/editor_sidebar_state.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quorindal {

class EditorRowList;
class VoTabs;
class VoTextField;

class EditorSidebar : public QWidget {
  Q_OBJECT

 public:
  // The state is read through the scope of `parent`.
  EditorSidebar(QWidget* explorer, bool fill, QWidget* parent);

  void setFill(bool fill);
  bool fill() const { return fill_; }

 private:
  void buildTabs();
  void showTab(EditorSidebarTab tab);
  void applyWidth();

  bool fill_ = false;
  QWidget* column_ = nullptr;
  QScrollArea* tabScroll_ = nullptr;
  VoTabs* tabs_ = nullptr;
  QWidget* explorerPage_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QPointer<QWidget> servers_;  // made again each time its tab is chosen
  QWidget* github_ = nullptr;
  QWidget* handle_ = nullptr;
};

// The places to open while no editor session is: this computer, its recent folders, the hosts.
class EditorSourcesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit EditorSourcesPanel(QWidget* parent);
  EditorRowList* list() const { return list_; }

 private:
  void refresh();
  EditorRowList* list_ = nullptr;
};

// Every host by group under a filter, and this computer.
class EditorServersPanel : public QWidget {
  Q_OBJECT

 public:
  explicit EditorServersPanel(QWidget* parent);
  EditorRowList* list() const { return list_; }
  VoTextField* filterField() const { return filter_; }

 private:
  void refresh();
  QString query_;
  VoTextField* filter_ = nullptr;
  EditorRowList* list_ = nullptr;
};

// The favourite folders, in the order the user dragged them; no room at all when there is none.
class EditorFavoritesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit EditorFavoritesPanel(QWidget* parent);
  EditorRowList* list() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  // Where a row dragged to `y` (in the list) would land, counted before it is taken out.
  int dropIndex(int y) const;
  EditorRowList* list_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int dragFrom_ = -1;
  QPoint pressedAt_;
  bool dragging_ = false;
};

}  // namespace quorindal
