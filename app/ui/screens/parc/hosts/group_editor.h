#pragma once

// The group editor dialog (name and marker), the marker picker, and the operations behind
// them: storing an edited group, and deleting one after moving its hosts out of it.

#include "core/group_color.h"
#include "vault/group_item.h"
#include "vault/host_item.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

class GroupOps;
class VoInteractive;
class VoModalRoute;
class VoText;
class VoTextField;

// What the editor hands back on save: the trimmed, never empty, name and the marker.
struct GroupDraft {
  QString label;
  std::optional<GroupColor> color;
};

// The hosts of each group, and those without a group or whose group is not in `groups`.
struct GroupHostCounts {
  QHash<QString, int> byGroup;
  int ungrouped = 0;
};
GroupHostCounts countHostsByGroup(const QList<HostItemPtr>& hosts, const QList<GroupItemPtr>& groups);

// A new group from the draft, or the group renamed and recoloured where the draft differs;
// nothing is written when nothing differs. The stored group.
QCoro::Task<GroupItemPtr> applyGroupDraft(GroupOps& ops, GroupItemPtr group, GroupDraft draft);

// Nine swatches: no marker, then each marker colour.
class GroupColorPicker : public QWidget {
  Q_OBJECT

 public:
  GroupColorPicker(std::optional<GroupColor> selected, std::function<void(std::optional<GroupColor>)> onChanged,
                   QWidget* parent = nullptr);

  void setSelected(std::optional<GroupColor> selected);
  std::optional<GroupColor> selected() const { return selected_; }
  VoInteractive* swatch(std::optional<GroupColor> color) const;

 private:
  std::optional<GroupColor> selected_;
  std::function<void(std::optional<GroupColor>)> onChanged_;
  QList<VoInteractive*> swatches_;
};

class GroupEditorDialog : public QWidget {
  Q_OBJECT

 public:
  // `group` none: a new group. `route` is closed with a GroupDraft on save.
  GroupEditorDialog(GroupItemPtr group, VoModalRoute& route, QWidget* parent = nullptr);

  VoTextField* nameField() const { return name_; }
  GroupColorPicker* picker() const { return picker_; }
  void save();

 private:
  VoModalRoute& route_;
  VoTextField* name_;
  GroupColorPicker* picker_;
  std::optional<GroupColor> color_;
};

// Opens the editor for `group` (none: a new group); the stored group, or none when cancelled.
QCoro::Task<GroupItemPtr> showGroupEditor(QWidget* context, GroupItemPtr group = nullptr);
// Asks, then moves the group's hosts to "Ungrouped" and deletes it; false when declined.
QCoro::Task<bool> confirmDeleteGroup(QWidget* context, GroupItemPtr group);

}  // namespace quorindal
