#pragma once

// The editor's file tree: a header with the root's name and its buttons, the name filter, and
// the rows below the root. Thin over EditorTreeController; what a row asks for goes to the
// editor screen through the callbacks.

#include "core/lifetime.h"
#include "ui/screens/editor/editor_tree_controller.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorindal {

class VoText;
class VoTextField;
class TreeRowWidget;

class EditorTree : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(const FileItem&)> openFile;
    std::function<void(const FileItem&, TreeMenuAction)> action;
    std::function<void(QPoint globalPos)> rootMenu;
    bool local = false;
  };
  EditorTree(EditorTreeController& controller, Actions actions, QWidget* parent);

  // The tabs' documents and the active one, marked in the rows.
  void setOpenPaths(const QSet<QString>& open, const QString& active);

 private:
  void apply();
  void menu(const FileItem& entry, QPoint at);

  EditorTreeController& controller_;
  Actions actions_;
  VoText* rootName_ = nullptr;
  VoTextField* filter_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  QHash<QString, TreeRowWidget*> rowOf_;
  QList<QWidget*> notes_;
  QSet<QString> open_;
  QString active_;
  Lifetime life_;
};

}  // namespace quorindal
