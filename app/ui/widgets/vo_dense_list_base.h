#pragma once

#include "core/clock.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_dense_list_types.h"

#include <QAbstractScrollArea>
#include <QMargins>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace quorindal {

class VoInteractive;

// The drawing, scrolling and input of a dense list, over type-erased rows; VoDenseList<T>
// supplies the typed columns and groups. Controlled: selection, sort and collapsed groups are
// only shown; every wish goes to the owner's actions.
class VoDenseListBase : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct ColumnInfo {
    QString id;
    QString title;
    std::optional<int> width;
    int flex = 1;
    bool sortable = false;
    bool alignEnd = false;
    std::optional<int> minWidth;
    bool painted = false;
    bool pressable = false;
    QString tip;
    bool spotted = false;
  };

  // The space left after every cell's text: a column's text gets its width less this.
  static constexpr int kCellGap = 12;

  explicit VoDenseListBase(QWidget* parent = nullptr);
  ~VoDenseListBase() override;

  void setSelected(const QSet<QString>& selected);
  void setOnSelectionChanged(std::function<void(const QSet<QString>&)> onSelectionChanged);
  void setMultiSelect(bool on);
  void setSort(std::optional<QString> column, bool ascending);
  void setOnSort(std::function<void(const QString&, bool)> onSort);
  void setCollapsed(const QSet<QString>& collapsed);
  void setOnToggleGroup(std::function<void(const QString&)> onToggleGroup);
  void setRowPadding(QMargins padding);
  // The clock that times double clicks (tests use a manual one).
  void setClock(Clock* clock) { clock_ = clock; }

  const QSet<QString>& selected() const { return selected_; }
  const QSet<QString>& collapsedSet() const { return collapsed_; }
  const std::optional<QString>& sortColumnId() const { return sortColumn_; }
  bool sortIsAscending() const { return sortAscending_; }
  const std::vector<VoListEntry>& entries() const;
  std::optional<QString> cursorId() const { return cursor_.cursorId; }
  int hoverIndex() const { return hoverIndex_; }
  int itemHeight() const;
  int headerHeight() const;
  // Indexes of the columns shown at the current width, and their widths.
  std::vector<int> visibleColumns() const;
  std::vector<int> columnWidths() const;
  // The rectangle of entry `index` in viewport coordinates.
  QRect entryRect(int index) const;
  // The rectangle of the shown column `column` (an index into the columns given) in entry
  // `index`, in viewport coordinates; empty when that column is hidden.
  QRect cellRect(int index, int column) const;
  // The rectangle of the spot `key` in the row `id`, in viewport coordinates; none when that row
  // or spot is not shown.
  std::optional<QRect> spotRect(const QString& id, const QString& key) const;
  int scrollOffset() const;
  QWidget* header() const { return header_; }
  // What a screen reader says for entry `index`: a group's title, a row's accessible label (by
  // default its cells' texts joined by ", ").
  QString accessibleNameOf(int index) const;

  // Makes the entries again at their next use (after the owner changed data, columns or sort):
  // the rows are sorted once however many changes come before the next frame.
  void invalidate();

 protected:
  virtual std::vector<ColumnInfo> columnInfos() const = 0;
  virtual std::vector<VoListEntry> buildEntries() const = 0;
  // The entries' count and group headers, without sorting rows that are not sorted yet.
  virtual VoListShape buildShape() const = 0;
  virtual VoCellText cellText(const VoListEntry& entry, int column) const = 0;
  virtual void paintCell(QPainter& painter, const QRectF& rect, const VoListEntry& entry, int column) const = 0;
  virtual std::vector<VoCellSpot> cellSpots(const VoListEntry& entry, int column, const QRectF& cell) const = 0;
  virtual void pressCell(const VoListEntry& entry, int column) = 0;
  virtual QString groupTitle(int group) const = 0;
  virtual std::optional<QColor> groupDot(int group) const = 0;
  virtual int groupRowCount(int group) const = 0;
  virtual QWidget* groupTrailing(int group) const = 0;
  virtual bool hasLeading() const = 0;
  virtual void paintLeading(QPainter& painter, const QRectF& rect, const VoListEntry& entry) const = 0;
  virtual bool canOpen() const = 0;
  virtual void openEntry(const VoListEntry& entry) = 0;
  virtual bool hasContextMenu() const = 0;
  virtual void contextMenuEntry(const VoListEntry& entry, QPoint globalPos) = 0;
  virtual bool hasLongPress() const = 0;
  // The row's own accessible label; none uses its cells' texts.
  virtual std::optional<QString> rowAccessibleName(const VoListEntry& entry) const = 0;
  virtual void longPressEntry(const VoListEntry& entry, QPoint globalPos) = 0;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void ensureEntries() const;
  const VoListShape& shape() const;
  void relayout();
  void rebuildHeader();
  void layoutTrailing();
  void ensureVisible(int index);
  int entryAt(QPoint viewportPos) const;
  // The pressable column under a viewport position, or -1.
  int pressableColumnAt(int index, QPoint viewportPos) const;
  // The rectangle a visible column's cell is painted in.
  QRectF paintedCellRect(int index, int column) const;
  // The spot under a viewport position, or none.
  std::optional<VoCellSpot> spotAt(int index, QPoint viewportPos) const;
  void report(const QSet<QString>& selection);
  // The cursor row's menu, under the row, as the menu key or Shift+F10 asks; false without one.
  bool openCursorMenu();
  void handleTap(int index, Qt::KeyboardModifiers modifiers);
  void paintRow(QPainter& painter, const Vo& vo, const VoListEntry& entry, int index, const QRect& rect) const;
  void paintGroup(QPainter& painter, const Vo& vo, const VoListEntry& entry, int index, const QRect& rect) const;

  QSet<QString> selected_;
  std::function<void(const QSet<QString>&)> onSelectionChanged_;
  bool multiSelect_ = false;
  std::optional<QString> sortColumn_;
  bool sortAscending_ = true;
  std::function<void(const QString&, bool)> onSort_;
  QSet<QString> collapsed_;
  std::function<void(const QString&)> onToggleGroup_;
  QMargins rowPadding_{16, 0, 16, 0};
  Clock* clock_ = nullptr;

  mutable std::vector<VoListEntry> entries_;
  mutable bool dirty_ = true;
  mutable std::optional<VoListShape> shape_;
  VoListCursor cursor_;
  int hoverIndex_ = -1;
  int pressIndex_ = -1;
  int pressColumn_ = -1;
  QString pressSpot_;
  QPoint pressGlobal_;
  bool longPressFired_ = false;
  std::optional<QDateTime> lastTap_;
  std::optional<QString> lastTapId_;
  QTimer* longPress_ = nullptr;
  QWidget* header_ = nullptr;
  std::vector<VoInteractive*> headerCells_;
};

}  // namespace quorindal
