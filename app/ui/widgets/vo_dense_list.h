#pragma once

#include "ui/widgets/vo_dense_list_base.h"

namespace quorindal {

// The keyboard-driven table of the inventory screens: rows of T in columns, optionally in
// collapsible groups, sortable headers, single or multiple selection with a cursor, open by
// double click or Enter, context menu by right click or long press. Only the rows in view
// are drawn, so lists of any length scroll at the same cost.
template <typename T>
class VoDenseList : public VoDenseListBase {
 public:
  using PaintLeading = std::function<void(QPainter&, const QRectF&, const T&, const Vo&)>;

  explicit VoDenseList(QWidget* parent = nullptr) : VoDenseListBase(parent) {}

  void setColumns(std::vector<VoColumn<T>> columns) {
    columns_ = std::move(columns);
    orders_.reset();
    invalidate();
  }
  void setGroups(std::vector<VoListGroup<T>> groups) {
    for (auto& group : groups) {
      if (group.trailing) group.trailing->setParent(viewport());
    }
    for (auto& old : groups_) {
      bool kept = false;
      for (auto& group : groups) kept = kept || group.trailing == old.trailing;
      if (old.trailing && !kept) old.trailing->deleteLater();
    }
    groups_ = std::move(groups);
    orders_.reset();
    invalidate();
  }
  // Shows only the rows `keep` lets through, in the order already sorted: a filter that changes
  // on every keystroke never sorts the rows again. None shows them all.
  void setRowFilter(std::function<bool(const T&)> keep) {
    keep_ = std::move(keep);
    invalidate();
  }
  void setIdOf(std::function<QString(const T&)> idOf) {
    idOf_ = std::move(idOf);
    invalidate();
  }
  void setOnOpen(std::function<void(const T&)> onOpen) { onOpen_ = std::move(onOpen); }
  void setOnContextMenu(std::function<void(const T&, QPoint)> onContextMenu) {
    onContextMenu_ = std::move(onContextMenu);
  }
  void setOnLongPress(std::function<void(const T&, QPoint)> onLongPress) { onLongPress_ = std::move(onLongPress); }
  // What a screen reader says for a row (the hosts list: label, ", ", address).
  void setAccessibleLabel(std::function<QString(const T&)> labelOf) { accessibleLabel_ = std::move(labelOf); }
  void setLeading(PaintLeading leading) {
    leading_ = std::move(leading);
    invalidate();
  }

  const T& rowOf(const VoListEntry& entry) const {
    return groups_[std::size_t(entry.group)].rows[std::size_t(entry.row)];
  }

 protected:
  std::vector<ColumnInfo> columnInfos() const override {
    std::vector<ColumnInfo> infos;
    for (const auto& c : columns_) {
      infos.push_back({c.id, c.title, c.width, c.flex, bool(c.sortKey), c.alignEnd, c.minWidth, bool(c.paint),
                       bool(c.onPress), c.tip, bool(c.spots)});
    }
    return infos;
  }
  std::vector<VoListEntry> buildEntries() const override {
    if (!idOf_) return {};
    // The rows are sorted again only when the rows, the columns or the sort changed.
    if (!ordersCurrent()) {
      orders_ = SortedOrders{sortColumnId(), sortIsAscending(),
                             voGroupRowOrders<T>(groups_, columns_, sortColumnId(), sortIsAscending())};
    }
    return voListEntries<T>(groups_, orders_->rows, idOf_, collapsedGroups(), keep_);
  }
  VoListShape buildShape() const override {
    if (!idOf_) return {};
    // Rows already in order: making the entries is one pass, and they are needed next anyway.
    if (ordersCurrent()) return voListShapeOf(entries(), groups_.size());
    return voListShape<T>(groups_, collapsedGroups(), keep_);
  }
  VoCellText cellText(const VoListEntry& entry, int column) const override {
    const auto& c = columns_[std::size_t(column)];
    return c.cell ? c.cell(rowOf(entry)) : VoCellText{};
  }
  void paintCell(QPainter& painter, const QRectF& rect, const VoListEntry& entry, int column) const override {
    const auto& c = columns_[std::size_t(column)];
    if (c.paint) c.paint(painter, rect, rowOf(entry), Vo::of(this));
  }
  std::vector<VoCellSpot> cellSpots(const VoListEntry& entry, int column, const QRectF& cell) const override {
    const auto& c = columns_[std::size_t(column)];
    return c.spots ? c.spots(rowOf(entry), cell, Vo::of(this)) : std::vector<VoCellSpot>{};
  }
  void pressCell(const VoListEntry& entry, int column) override {
    const auto& c = columns_[std::size_t(column)];
    if (c.onPress) c.onPress(rowOf(entry));
  }
  QString groupTitle(int group) const override { return groups_[std::size_t(group)].title; }
  std::optional<QColor> groupDot(int group) const override { return groups_[std::size_t(group)].dot; }
  int groupRowCount(int group) const override { return int(groups_[std::size_t(group)].rows.size()); }
  QWidget* groupTrailing(int group) const override { return groups_[std::size_t(group)].trailing; }
  bool hasLeading() const override { return bool(leading_); }
  void paintLeading(QPainter& painter, const QRectF& rect, const VoListEntry& entry) const override {
    if (leading_) leading_(painter, rect, rowOf(entry), Vo::of(this));
  }
  bool canOpen() const override { return bool(onOpen_); }
  void openEntry(const VoListEntry& entry) override {
    if (onOpen_) onOpen_(rowOf(entry));
  }
  bool hasContextMenu() const override { return bool(onContextMenu_); }
  void contextMenuEntry(const VoListEntry& entry, QPoint globalPos) override {
    if (onContextMenu_) onContextMenu_(rowOf(entry), globalPos);
  }
  bool hasLongPress() const override { return bool(onLongPress_); }
  std::optional<QString> rowAccessibleName(const VoListEntry& entry) const override {
    if (!accessibleLabel_) return std::nullopt;
    return accessibleLabel_(rowOf(entry));
  }
  void longPressEntry(const VoListEntry& entry, QPoint globalPos) override {
    if (onLongPress_) onLongPress_(rowOf(entry), globalPos);
  }

 private:
  QSet<QString> collapsedGroups() const { return collapsedSet(); }
  bool ordersCurrent() const {
    return orders_ && orders_->column == sortColumnId() && orders_->ascending == sortIsAscending();
  }

  struct SortedOrders {
    std::optional<QString> column;
    bool ascending = true;
    std::vector<std::vector<int>> rows;
  };

  std::vector<VoColumn<T>> columns_;
  std::vector<VoListGroup<T>> groups_;
  std::function<QString(const T&)> idOf_;
  std::function<void(const T&)> onOpen_;
  std::function<void(const T&, QPoint)> onContextMenu_;
  std::function<void(const T&, QPoint)> onLongPress_;
  PaintLeading leading_;
  std::function<QString(const T&)> accessibleLabel_;
  std::function<bool(const T&)> keep_;
  mutable std::optional<SortedOrders> orders_;
};

}  // namespace quorindal
