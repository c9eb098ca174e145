#pragma once

// The groups manager: every group with its host count, in display order, reordered by dragging a
// row's handle; the count of ungrouped hosts; new, rename, marker and delete. And the two group
// menus the hosts list shows at its buttons.

#include "vault/group_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

class ReorderColumn;
class VoSheetHeader;
class VoText;

// The groups in a new order: the one at `from` moved to `to`, the others in their order.
QList<GroupItemPtr> movedGroup(QList<GroupItemPtr> groups, int from, int to);

class GroupsManager : public QWidget {
  Q_OBJECT

 public:
  explicit GroupsManager(std::function<void()> close, QWidget* parent = nullptr);

  ReorderColumn* list() const { return list_; }
  // The groups shown, top to bottom.
  QList<GroupItemPtr> shownGroups() const { return shown_; }
  VoText* ungroupedCount() const { return ungroupedCount_; }
  // Stores the order after a drop; the list shows it until it is stored.
  QCoro::Task<void> reorder(int from, int to);

 private:
  void refresh();
  GroupItemPtr shownGroup(const QString& id) const;
  QCoro::Task<void> menu(GroupItemPtr group, QPoint position);

  std::function<void()> close_;
  std::optional<QList<GroupItemPtr>> pending_;
  QList<GroupItemPtr> shown_;
  QWidget* header_ = nullptr;
  VoSheetHeader* headerView_ = nullptr;
  int groupsCounted_ = 0;
  QWidget* empty_ = nullptr;
  ReorderColumn* list_ = nullptr;
  VoText* ungroupedCount_ = nullptr;
  // The rows shown, by all they show.
  QHash<QString, QWidget*> rowsByKey_;
  std::optional<int> ungroupedShown_;
};

// A 440-pixel right sheet from 600 pixels of window width; a full page below.
QCoro::Task<void> showGroupsManager(QWidget* context);

enum class GroupMenuAction { rename, color, newHost, manage, delete_ };

// The menu of a group's header in the hosts list; `newHost` starts a new host in the group.
QCoro::Task<void> showGroupMenu(QWidget* context, GroupItemPtr group, QPoint position,
                                std::function<void(GroupItemPtr)> newHost);
// "New group…" and "Manage groups…".
QCoro::Task<void> showGroupsShortcutMenu(QWidget* context, QPoint position);

}  // namespace quorindal
