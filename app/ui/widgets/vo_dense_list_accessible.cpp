#include "ui/widgets/vo_dense_list_accessible.h"

#include "ui/widgets/vo_dense_list_base.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace quorindal {
namespace {

class DenseListAccessible;

// One entry of the list (a group header or a row), by its place in the shown entries.
class DenseEntryAccessible : public QAccessibleInterface {
 public:
  DenseEntryAccessible(VoDenseListBase* list, DenseListAccessible* parent, int index)
      : list_(list), parent_(parent), index_(index) {}

  bool isValid() const override { return list_ && index_ < int(list_->entries().size()); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (!isValid() || t != QAccessible::Name) return {};
    return list_->accessibleNameOf(index_);
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect local = list_->entryRect(index_);
    return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const VoListEntry& entry = list_->entries()[std::size_t(index_)];
    if (entry.isGroup) {
      s.expandable = true;
      s.expanded = !entry.collapsed;
      s.collapsed = entry.collapsed;
    } else {
      s.selectable = true;
      s.selected = list_->selected().contains(entry.id);
      s.focusable = true;
      s.focused = list_->hasFocus() && list_->cursorId() == entry.id;
    }
    const QRect shown = list_->viewport()->rect();
    s.offscreen = !shown.intersects(list_->entryRect(index_));
    return s;
  }

 private:
  QPointer<VoDenseListBase> list_;
  DenseListAccessible* parent_;
  int index_;
};

// The list itself: its widgets (the viewport, the header, the scroll bars) first, then one
// child per shown entry.
class DenseListAccessible : public QAccessibleWidget {
 public:
  explicit DenseListAccessible(VoDenseListBase* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~DenseListAccessible() override {
    for (const QAccessible::Id id : entries_) QAccessible::deleteAccessibleInterface(id);
  }

  VoDenseListBase* list() const { return static_cast<VoDenseListBase*>(widget()); }

  int childCount() const override { return QAccessibleWidget::childCount() + int(list()->entries().size()); }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const int entry = index - widgets;
    if (entry < 0 || entry >= int(list()->entries().size())) return nullptr;
    while (int(entries_.size()) <= entry) {
      auto* made = new DenseEntryAccessible(list(), const_cast<DenseListAccessible*>(this), int(entries_.size()));
      entries_.push_back(QAccessible::registerAccessibleInterface(made));
    }
    return QAccessible::accessibleInterface(entries_[std::size_t(entry)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (QAccessible::accessibleInterface(entries_[i]) == child) return QAccessibleWidget::childCount() + int(i);
    }
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  mutable std::vector<QAccessible::Id> entries_;
};

QAccessibleInterface* DenseEntryAccessible::parent() const { return parent_; }

QAccessibleInterface* denseListFactory(const QString&, QObject* object) {
  if (auto* list = qobject_cast<VoDenseListBase*>(object)) return new DenseListAccessible(list);
  return nullptr;
}

}  // namespace

void installVoDenseListAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(denseListFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace quorindal
