/*
 * Draws a page's node tree and the details of its selected element, and turns clicks, menu choices
 * and drags into calls on the page's WebInspector. BrowserDomTree keeps a flat copy of the model's
 * rows, which painting, presses and drops index until the model's revision or the selection
 * changes and refresh() takes a new copy. BrowserInspectorPanel puts that tree beside the detail
 * tabs, or in compact form builds one of the two at a time, and rebuilds the detail view when the
 * inspector's selected details change. The tool row has to be built before the show functions run,
 * since they use its buttons unchecked. Inspector calls are coroutines: those that touch the
 * widget after a wait take a guard from life_ first and stop once it reports the widget gone.
 */
#include "ui/screens/browser/browser_inspector.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/browser/browser_detail_views.h"
#include "ui/screens/browser/browser_devtools_parts.h"
#include "ui/screens/browser/browser_devtools_texts.h"
#include "ui/screens/browser/browser_dialogs.h"
#include "ui/screens/browser/browser_icons.h"
#include "ui/screens/browser/browser_metrics.h"
#include "ui/screens/browser/browser_row_list.h"
#include "ui/screens/browser/browser_style_views.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_tabs.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "web/inspector/web_inspector.h"
#include "web/web_page.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace devtools_texts;

// Makes a named button with an empty text; each caller sets the tip afterwards. The object name is
// what findChild() can look a button up by later.
VoIconButton* toolButton(const VoIcon& icon, const QString& name, int side, int glyph, std::function<void()> onPressed,
                         QWidget* parent) {
  auto* b = new VoIconButton(icon, QString(), std::move(onPressed), parent);
  b->setObjectName(name);
  b->setSide(side);
  b->setIconSize(glyph);
  return b;
}

// Counts UTF-16 units and adds the ellipsis on top of the limit: with most at 5, "abcdefg" becomes
// "abcde…", six units long, while a text of exactly 5 comes back unchanged.
QString cut(const QString& text, int most) {
  return text.size() > most ? text.left(most) + QStringLiteral("\u2026") : text;
}

// The breadcrumb bar: the selected element's crumbs laid out from the right end.
class CrumbBar : public QWidget {
 public:
  CrumbBar(DomTreeModel& model, WebInspector& inspector, QWidget* parent)
      : QWidget(parent), model_(model), inspector_(inspector) {
    setObjectName(QStringLiteral("devtools-breadcrumb"));
    setFixedHeight(browser::kCrumbBarHeight);
    voWatch(this, [this] { update(); });
  }
  // The path is worked out from the selected id at each call and is not stored, so a repaint is
  // enough to follow a new selection. The selected node is the last entry, its ancestors come
  // before it.
  QStringList crumbs() const { return model_.pathOf(inspector_.selectedId.value()); }

 protected:
  // Walks the path backwards from the right edge, so the selected node stays in view and a long
  // path loses its outermost ancestors on the left. Starting at x = 290 with crumbs 60 and 50
  // wide, the first takes 230 to 290, the chevron 218 to 230, and the parent 168 to 218.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const Vo vo = Vo::of(this);
    painter.fillRect(rect(), vo.colors.raised);
    painter.fillRect(QRect(0, 0, width(), 1), vo.colors.line);
    // The hit areas belong to the last paint. They have to be emptied here, or presses would also
    // match crumbs of an earlier selection.
    spots_.clear();
    const QStringList path = crumbs();
    QFont font = vo.type.monoSmall().font();
    int x = width() - browser::kBarSide;
    for (qsizetype i = path.size() - 1; i >= 0 && x > 0; --i) {
      const bool last = i == path.size() - 1;
      // The weight is set before measuring because the medium face may be wider than the normal
      // one, and w sets both the text's place and the hit area.
      font.setWeight(last ? QFont::Medium : QFont::Normal);
      painter.setFont(font);
      const QString label = model_.labelOf(path[i]);
      // Four pixels of padding on each side of the label; they count as part of the clickable
      // spot.
      const int w = QFontMetrics(font).horizontalAdvance(label) + 2 * 4;
      const QRect spot(x - w, 0, w, height());
      painter.setPen(last ? vo.colors.ink : vo.colors.inkMuted);
      painter.drawText(spot, Qt::AlignCenter, label);
      spots_.append({spot, path[i]});
      x -= w;
      // The first node of the path has nothing before it, so no chevron is drawn to its left.
      if (i > 0) {
        voDrawGlyph(painter, VoGlyph::chevronRight, QRectF(x - 12, (height() - 12) / 2.0, 12, 12), vo.colors.inkMuted);
        x -= 12;
      }
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press on a chevron or on the empty left part matches no spot and does nothing.
    for (const auto& [spot, id] : spots_) {
      if (!spot.contains(event->position().toPoint())) continue;
      // The lambda captures nothing and gets its values as parameters, which are kept in the
      // coroutine frame. Captures would live in the temporary closure, which is gone after this
      // statement while the selection may still be waiting.
      ignoringFailure([](WebInspector& inspector, QString id) -> QCoro::Task<void> {
        QCoro::Task<ElementDetailsPtr> selecting = inspector.select(std::move(id));
        co_await std::move(selecting);
      }(inspector_, id));
      return;
    }
  }

 private:
  DomTreeModel& model_;
  WebInspector& inspector_;
  QList<std::pair<QRect, QString>> spots_;
};

// Takes the id by value so that the coroutine owns it: the callers pass ids out of rows_, which
// refresh() may replace during the wait. The inspector is only referred to and must outlive the
// task.
QCoro::Task<void> selectId(WebInspector& inspector, std::optional<QString> id) {
  QCoro::Task<ElementDetailsPtr> selecting = inspector.select(std::move(id));
  co_await std::move(selecting);
}

// Drops the reply of the drawing call, so the hover handler can hand the task to
// ignoringFailure(). An empty id stands for a pointer that is over no row.
QCoro::Task<void> highlightId(WebInspector& inspector, std::optional<QString> id) {
  QCoro::Task<std::optional<Json>> drawing = inspector.highlight(std::move(id));
  co_await std::move(drawing);
}

}  // namespace

// ---- DOM tree ----

BrowserDomTree::BrowserDomTree(std::shared_ptr<WebPage> page, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), model_(std::make_unique<DomTreeModel>(page_->inspector())) {
  const Vo vo = Vo::of(this);
  list_ = new BrowserRowList(vo.touch() ? browser::kDomRowHeightTouch : browser::kDomRowHeight, this);
  list_->setObjectName(QStringLiteral("devtools-dom-tree"));
  // The list knows nothing of nodes: it asks for a count and hands back row numbers, which these
  // callbacks look up in rows_. The count must therefore come from the same rows_ that painting
  // indexes.
  BrowserRowList::Rows rows;
  rows.count = [this] { return int(rows_.size()); };
  rows.paint = [this](QPainter& painter, const QRect& rect, int row, bool hovered) {
    paintRow(painter, rect, row, hovered);
  };
  rows.press = [this](int row, QPoint at, QSize) { press(row, at); };
  rows.menu = [this](int row, QPoint global) {
    // The row is checked against the current rows_, as the number may stem from before a refresh
    // that left fewer rows.
    if (row < rows_.size()) ignoringFailure(menu(rows_[row].node, global));
  };
  rows.hover = [this](std::optional<int> row) {
    ignoringFailure(highlightId(
        page_->inspector(), row && *row < rows_.size() ? std::optional<QString>(rows_[*row].node.id) : std::nullopt));
  };
  list_->setRows(rows);
  // The viewport, not the list around it, receives the mouse and drag events of a scrolling area,
  // so both the drop switch and the event filter have to be set on it.
  list_->viewport()->setAcceptDrops(true);
  list_->viewport()->installEventFilter(this);
  empty_ = new VoText(
      AppLocalizations::of(this).text(noElement), [](const Vo& v) { return v.type.bodyMuted(); }, this);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setObjectName(QStringLiteral("devtools-dom-empty"));
  crumbBar_ = new CrumbBar(*model_, page_->inspector(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The list and the empty text share the same stretch because refresh() shows exactly one of them
  // at a time; the visible one fills the space.
  column->addWidget(list_, 1);
  column->addWidget(empty_, 1);
  column->addWidget(crumbBar_);
  // Rows change with the model's revision. The selection is followed separately because it alters
  // the row highlight and the crumbs even when the tree stays the same.
  connect(&model_->revision, &NotifierSignals::changed, this, [this] { refresh(); });
  connect(&page_->inspector().selectedId, &NotifierSignals::changed, this, [this] { refresh(); });
  voWatch(this,
          [this] { list_->setRowHeight(Vo::of(this).touch() ? browser::kDomRowHeightTouch : browser::kDomRowHeight); });
  followLanguage(this, [this](const AppLocalizations& t) { empty_->setText(t.text(noElement)); });
  // Runs once before the reload so that the right one of list and empty text is visible from the
  // start; later rows reach the view through the revision signal.
  refresh();
  ignoringFailure(model_->reload());
}

// Ends the lifetime first, so that coroutines still waiting on the inspector or a dialog find
// their guard gone and do not touch the destroyed widget.
BrowserDomTree::~BrowserDomTree() { life_.end(); }

QString BrowserDomTree::mimeType() { return QStringLiteral("application/x-quorindal-dom-node"); }

// The cast holds because the constructor puts a CrumbBar, and nothing else, into crumbBar_.
QStringList BrowserDomTree::crumbs() const { return static_cast<CrumbBar*>(crumbBar_)->crumbs(); }

// Draws nothing itself; the child widgets fill the whole area.
void BrowserDomTree::paintEvent(QPaintEvent*) {}

// Replaces the rows that callbacks and drags index. References into rows_ and row numbers kept
// from before this call are stale afterwards, which is why code that waits copies the node or its
// id.
void BrowserDomTree::refresh() {
  rows_ = model_->rows();
  const bool any = !rows_.isEmpty();
  list_->setVisible(any);
  crumbBar_->setVisible(any);
  empty_->setVisible(!any);
  list_->refresh();
  crumbBar_->update();
}

// Splits a press between folding and selecting. The expander zone is one indent wide and moves
// with the depth: were the inset 8 and the indent 14, a row at depth 2 would fold for x from 36 up
// to, but not including, 50. On a node without children the same zone selects.
void BrowserDomTree::press(int row, QPoint at) {
  if (row >= rows_.size()) return;
  const DomRow& r = rows_[row];
  const int expander = browser::kDomInset + browser::kDomIndent * r.depth;
  if (r.node.children > 0 && at.x() >= expander && at.x() < expander + browser::kDomIndent) {
    ignoringFailure(model_->toggle(r.node.id));
    return;
  }
  ignoringFailure(selectId(page_->inspector(), r.node.id));
}

// Paints from back to front: row tint, drop mark, depth guides, selection bar, expander, then the
// text. The expander's position uses the same inset and indent as press(), so a change to one has
// to be made in both.
void BrowserDomTree::paintRow(QPainter& painter, const QRect& rect, int row, bool hovered) const {
  const Vo vo = Vo::of(this);
  const DomRow& r = rows_[row];
  const DomNode& node = r.node;
  const bool selected = page_->inspector().selectedId.value() == node.id;
  const bool open = model_->isExpanded(node.id);
  QColor secondary = vo.colors.inkMuted;
  QColor tagInk = vo.colors.ink;
  // Hidden nodes are painted fainter by lowering the alpha of both text colours, which also
  // carries over to the attributes drawn with them.
  if (node.hidden) {
    secondary = voWithAlpha(secondary, 0.55);
    tagInk = voWithAlpha(vo.colors.inkMuted, 0.55);
  }
  // Stays empty unless this very node is the drop target. An empty optional equals none of the
  // places, so the comparisons below are then false.
  const std::optional<DropPlace> mark =
      dropHover_ && dropHover_->first == node.id ? std::optional<DropPlace>(dropHover_->second) : std::nullopt;
  if (selected) {
    painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.08));
  } else if (hovered || mark == DropPlace::inside) {
    painter.fillRect(rect, voWithAlpha(vo.colors.ink, 0.05));
  }
  if (mark == DropPlace::before) painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), vo.colors.accent);
  // QRect::bottom() is top + height - 1. For a row at 100 with height 24 it is 123, so the
  // two-pixel line starts at 122 and covers 122 and 123, still inside the row.
  if (mark == DropPlace::after)
    painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), vo.colors.accent);
  if (mark == DropPlace::inside) {
    painter.setPen(vo.colors.accent);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel past the rectangle's size, so it
    // is shrunk by one to keep the frame inside the row.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  // One guide for each ancestor level; a row at depth 0 gets none. Since every row draws its own
  // piece over its full height, the pieces join into continuous lines.
  for (int level = 1; level <= r.depth; ++level) {
    painter.fillRect(QRect(rect.left() + browser::kDomIndent * level, rect.top(), 1, rect.height()),
                     voWithAlpha(vo.colors.line, hovered || selected ? 0.9 : 0.5));
  }
  // Switched on only after the drop frame, which stays a crisp pixel line, and before the rounded
  // bar and the glyphs, which need smooth edges.
  painter.setRenderHint(QPainter::Antialiasing);
  if (selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(vo.colors.accent);
    painter.drawRoundedRect(QRectF(rect.left(), rect.top() + 3, 2, rect.height() - 6), 1, 1);
  }
  // From here on x is the running position of the line: the expander, the gap and each drawn piece
  // of text push it to the right.
  int x = rect.left() + browser::kDomInset + browser::kDomIndent * r.depth;
  // A hidden row keeps room for its eye at the end.
  const int right = rect.right() - browser::kDomInset - (node.hidden ? 12 + browser::kBarGap : 0);
  if (node.children > 0) {
    voDrawGlyph(painter, open ? VoGlyph::chevronDown : VoGlyph::chevronRight,
                QRectF(x, rect.top() + (rect.height() - 14) / 2.0, 14, 14), vo.colors.inkMuted);
  }
  // The expander's room is added even when no expander was drawn, so siblings with and without
  // children start their text at the same x.
  x += browser::kDomIndent + 2;
  QFont font = vo.type.monoSmall().font();
  QFont italic = font;
  italic.setItalic(true);
  // Draws one piece and moves x past what was shown. With x at 250 and right at 300, a text 80
  // wide is elided to fit 50; once x reaches right, further pieces are skipped, so callers need no
  // width checks.
  const auto draw = [&](const QString& text, const QColor& color, const QFont& f) {
    if (x >= right) return;
    painter.setFont(f);
    painter.setPen(color);
    const QFontMetrics metrics(f);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, right - x);
    painter.drawText(QRect(x, rect.top(), right - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    x += metrics.horizontalAdvance(shown);
  };
  if (node.isElement()) {
    QFont tagFont = font;
    if (selected) tagFont.setWeight(QFont::Medium);
    draw(QLatin1Char('<') + node.tag, tagInk, tagFont);
    // Shows the first four attributes; min() covers nodes that have fewer. A longer list gets an
    // ellipsis after the loop instead of the remaining names.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, node.attrs.size()); ++i) {
      const auto& [name, value] = node.attrs[i];
      draw(QLatin1Char(' ') + name, secondary, font);
      // An attribute without a value, such as disabled, shows its name alone. class and id keep
      // their ="" even when empty.
      if (!value.isEmpty() || name == QLatin1String("class") || name == QLatin1String("id"))
        draw(QStringLiteral("=\"") + cut(value, 40) + QLatin1Char('"'), voWithAlpha(tagInk, 0.8), font);
    }
    if (node.attrs.size() > 4) draw(QStringLiteral(" \u2026"), secondary, font);
    draw(QStringLiteral(">"), tagInk, font);
    if (!node.text.isEmpty()) {
      // A small gap parts the element's own text from its tag.
      x += 4;
      draw(node.text, secondary, italic);
    }
    // A folded element with children closes on the same line, for example <ul> …</ul>. An open one
    // gets no closing tag here.
    if (node.children > 0 && !open) draw(QStringLiteral(" \u2026</") + node.tag + QLatin1Char('>'), secondary, font);
  } else if (node.isText()) {
    draw(QLatin1Char('"') + node.text + QLatin1Char('"'), secondary, italic);
  } else {
    draw(QStringLiteral("<!-- ") + node.text + QStringLiteral(" -->"), secondary, italic);
  }
  if (node.hidden) {
    voDrawGlyph(painter, VoGlyph::eyeOff,
                QRectF(rect.right() - browser::kDomInset - 12, rect.top() + (rect.height() - 12) / 2.0, 12, 12),
                voWithAlpha(vo.colors.inkMuted, 0.55));
  }
}

// Watches the list's viewport. Returning false lets the list handle the event as usual, so a press
// still selects or folds; true keeps it from the list, as for a started drag or a handled node
// drag.
bool BrowserDomTree::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const std::optional<int> row = list_->rowAt(mouse->position().toPoint().y());
      // Forgets the earlier press first, so a press with another button or below the last row
      // cannot leave an old row ready to be dragged.
      pressed_.reset();
      if (row && mouse->button() == Qt::LeftButton) pressed_ = std::pair(*row, mouse->position().toPoint());
      return false;
    }
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) return false;
      // With a start distance of 10, a move by (4, 12) starts the drag, (4, 8) is too short and
      // (14, 12) is too sideways. The last two keep pressed_, so the same gesture can still become
      // a drag later on.
      const QPoint moved = mouse->position().toPoint() - pressed_->second;
      // A vertical gesture starts the drag; a sideways one does not.
      if (std::abs(moved.y()) < QApplication::startDragDistance() || std::abs(moved.x()) > std::abs(moved.y()))
        return false;
      const int row = pressed_->first;
      // Cleared before the drag starts, so that mouse moves delivered during or after it do not
      // start a second one from the same press.
      pressed_.reset();
      startDrag(row);
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Covers both cases because QDragEnterEvent derives from QDragMoveEvent.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // Drags that do not carry a node id of this format are left to the list.
      if (!drag->mimeData()->hasFormat(mimeType())) return false;
      const QString dragged = QString::fromUtf8(drag->mimeData()->data(mimeType()));
      const std::optional<int> row = list_->rowAt(drag->position().toPoint().y());
      // No row under the pointer, or the dragged node itself: the mark goes away and the drag is
      // refused at this spot, though it may be accepted at the next move.
      if (!row || rows_[*row].node.id == dragged) {
        setDropHover(std::nullopt);
        drag->ignore();
        return true;
      }
      const QRect rect = list_->rowRect(*row);
      const DomNode& node = rows_[*row].node;
      // The place depends on how far down the row the pointer is and on whether the target is an
      // element, so both the offset from the row's top and its height are passed.
      setDropHover(std::pair(node.id, dropPlaceAt(node.isElement(), drag->position().y() - rect.top(), rect.height())));
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::DragLeave:
      setDropHover(std::nullopt);
      return false;
    case QEvent::Drop: {
      auto* dropped = static_cast<QDropEvent*>(event);
      // Copied before the mark is cleared, because the drop below still needs the place that was
      // shown.
      const std::optional<std::pair<QString, DropPlace>> hover = dropHover_;
      setDropHover(std::nullopt);
      if (!dropped->mimeData()->hasFormat(mimeType())) return false;
      const QString dragged = QString::fromUtf8(dropped->mimeData()->data(mimeType()));
      const std::optional<int> row = list_->rowAt(dropped->position().toPoint().y());
      if (!row) return true;
      const QRect rect = list_->rowRect(*row);
      const DomNode& node = rows_[*row].node;
      // The place last marked wins when it belongs to the same row, so the node lands where the
      // user saw the mark. Without such a mark it is worked out anew from the drop position.
      const DropPlace place = hover && hover->first == node.id
                                  ? hover->second
                                  : dropPlaceAt(node.isElement(), dropped->position().y() - rect.top(), rect.height());
      dropped->acceptProposedAction();
      ignoringFailure(drop(dragged, node.id, place));
      return true;
    }
    default:
      return false;
  }
}

void BrowserDomTree::startDrag(int row) {
  // The row was stored at the press and rows_ may have been replaced since, so the range is
  // checked before the node is looked at.
  if (row >= rows_.size() || !domRowDraggable(rows_[row].node)) return;
  const DomNode node = rows_[row].node;
  auto* data = new QMimeData;
  data->setData(mimeType(), node.id.toUtf8());
  // The chip under the pointer: the node's label in a small raised box.
  const Vo vo = Vo::of(this);
  QFont font = vo.type.monoSmall().font();
  const QString label = node.label();
  const QSize size(QFontMetrics(font).horizontalAdvance(label) + 16, QFontMetrics(font).height() + 8);
  // The pixmap is allocated in device pixels but painted in logical ones: at a ratio of 2, a 100
  // by 24 chip holds 200 by 48 pixels. Without the ratio set on the next line, it would show at
  // twice its size.
  QPixmap chip(size * devicePixelRatioF());
  chip.setDevicePixelRatio(devicePixelRatioF());
  chip.fill(Qt::transparent);
  {
    // The inner block ends the painter before the pixmap is handed to the drag.
    QPainter painter(&chip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(vo.colors.accent);
    painter.setBrush(vo.colors.raised);
    // Inset by half a pixel so that the one-pixel border falls on whole pixels and is not cut at
    // the edge.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    painter.setFont(font);
    painter.setPen(vo.colors.ink);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, label);
  }
  auto* drag = new QDrag(list_->viewport());
  // The drag takes over the mime data, so nothing here deletes it.
  drag->setMimeData(data);
  drag->setPixmap(chip);
  drag->exec(Qt::MoveAction);
  // exec() returns once the drag is over, dropped or cancelled; this removes a mark that a
  // cancelled drag left behind.
  setDropHover(std::nullopt);
}

void BrowserDomTree::setDropHover(std::optional<std::pair<QString, DropPlace>> hover) {
  // Drag moves come in for every few pixels. The viewport is repainted only when the target or the
  // place really changes.
  if (hover == dropHover_) return;
  dropHover_ = std::move(hover);
  list_->viewport()->update();
}

// Takes its arguments by value because they have to last over the waits, when the event and the
// rows they came from are gone.
QCoro::Task<void> BrowserDomTree::drop(QString dragged, QString target, DropPlace place) {
  if (dragged == target) co_return;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<bool> moving = page_->inspector().move(dragged, target, place);
  const bool done = co_await std::move(moving);
  // The widget may have been closed during the move. The toast and the model belong to it, so the
  // guard comes before both.
  if (guard.gone()) co_return;
  if (!done) {
    VoToasts::show(this, AppLocalizations::of(this).text(cannotMove));
    co_return;
  }
  // A node dropped inside a folded target would be out of sight, so the target is opened. Before
  // and after put it beside the target, where no opening is needed.
  if (place == DropPlace::inside) {
    QCoro::Task<void> opening = model_->open(target);
    co_await std::move(opening);
  }
}

QCoro::Task<void> BrowserDomTree::editAttribute(QString id, QString name, QString value) {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = AppLocalizations::of(this);
  QCoro::Task<std::optional<std::pair<QString, QString>>> asking = showNameValueDialog(
      this, NameValueRequest{QStringLiteral("devtools-attr"), name, t.text(attributeLabel), value, t.text(valueLabel)});
  const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
  // Stops when the tree is gone or the dialog gave no answer; in both cases the attribute stays as
  // it was.
  if (guard.gone() || !answer) co_return;
  WebInspector& inspector = page_->inspector();
  // The name and the new value together decide whether the attribute is taken off or set, so an
  // emptied field does not always leave an empty attribute. The edited value goes to the attribute
  // the dialog was opened for; the answer's name is not used.
  if (emptiedAttributeRemoves(name, answer->second)) {
    QCoro::Task<void> removing = inspector.removeAttribute(id, name);
    co_await std::move(removing);
  } else {
    QCoro::Task<void> setting = inspector.setAttribute(id, name, answer->second);
    co_await std::move(setting);
  }
}

// Builds the entries for one node, waits for the choice and then runs it. The node is a copy
// because rows_ can change while the menu or a dialog is open; text and comment nodes get only the
// entries that make sense without a tag.
QCoro::Task<void> BrowserDomTree::menu(DomNode node, QPoint global) {
  const AppLocalizations& t = AppLocalizations::of(this);
  WebInspector& inspector = page_->inspector();
  ElementDetailsPtr details = inspector.selected.value();
  // Details exist for the selected element alone. For another node the forced states are therefore
  // unknown: its boxes show unticked, and choosing one switches the state on.
  const bool own = details && details->id == node.id;
  const QStringList forced = own ? details->pseudo : QStringList{};
  const bool element = node.isElement();
  const auto item = [](const QString& value, const QString& label, const VoIcon& icon,
                       std::optional<QString> detail = std::nullopt, bool danger = false) {
    return std::optional<VoMenuItem<QString>>(
        VoMenuItem<QString>{value, label, icon, std::nullopt, danger, std::move(detail), std::nullopt});
  };
  VoMenuEntries<QString> items;
  if (element) items.push_back(item(QStringLiteral("html"), t.text(editHtml), browserIcon(BrowserIcon::code)));
  items.push_back(item(QStringLiteral("text"), t.text(editText), browserIcon(BrowserIcon::textSize)));
  if (element) {
    items.push_back(item(QStringLiteral("attr"), t.text(addAttribute), VoGlyph::plus));
    // At most six attributes get an entry of their own, with the value cut to 30 units to keep the
    // menu narrow. The attribute's name travels in the entry's value, as in "attr:class".
    for (qsizetype i = 0; i < std::min<qsizetype>(6, node.attrs.size()); ++i) {
      const auto& [name, value] = node.attrs[i];
      items.push_back(item(QStringLiteral("attr:") + name, t.text(devtools_texts::editAttribute, {{"name", name}}),
                           browserIcon(BrowserIcon::brush), cut(value, 30)));
    }
  }
  // Empty entries mark the breaks between groups.
  items.push_back(std::nullopt);
  if (element) {
    items.push_back(item(QStringLiteral("duplicate"), t.text(duplicate), VoGlyph::copy));
    items.push_back(item(QStringLiteral("hide"), t.text(node.hidden ? devtools_texts::show : devtools_texts::hide),
                         node.hidden ? VoIcon(VoGlyph::eye) : VoIcon(VoGlyph::eyeOff)));
    items.push_back(item(QStringLiteral("scroll"), t.text(scrollIntoView), browserIcon(BrowserIcon::pick)));
  }
  items.push_back(std::nullopt);
  if (element) {
    for (const char* state : {"hover", "active", "focus", "focus-within", "visited"}) {
      const QString name = QString::fromLatin1(state);
      items.push_back(item(QStringLiteral("pseudo:") + name, QLatin1Char(':') + name,
                           browserIcon(forced.contains(name) ? BrowserIcon::boxOn : BrowserIcon::boxOff),
                           t.text(pseudoClass)));
    }
    items.push_back(std::nullopt);
  }
  items.push_back(item(QStringLiteral("copy_sel"), t.text(copySelector), browserIcon(BrowserIcon::link)));
  items.push_back(item(QStringLiteral("copy_xpath"), t.text(copyXPath), browserIcon(BrowserIcon::code)));
  items.push_back(item(QStringLiteral("copy_html"), t.text(copyHtml), VoGlyph::copy));
  items.push_back(std::nullopt);
  items.push_back(
      item(QStringLiteral("delete"), t.text(deleteElement), browserIcon(BrowserIcon::bin), std::nullopt, true));

  // Taken before the first wait and checked again after later ones that are followed by a use of
  // this widget.
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> showing = showVoMenu(this, std::move(items), global);
  const std::optional<QString> chosen = co_await std::move(showing);
  if (guard.gone() || !chosen) co_return;
  const QString& v = *chosen;
  const QString id = node.id;
  // Edit HTML and the copies work on this node's details: select it first when another is selected.
  const auto ownDetails = [&]() -> QCoro::Task<ElementDetailsPtr> {
    // The details kept from before the menu opened are used when they are this node's own;
    // otherwise the selection moves to the node. The closure refers to locals of menu(), which
    // stay alive because menu() waits for the task.
    if (own) co_return details;
    QCoro::Task<ElementDetailsPtr> selecting = inspector.select(id);
    co_return co_await std::move(selecting);
  };
  // The prefix includes the colon, so "attr:class" comes here and yields "class" from position 5,
  // while the plain "attr" for adding one falls through to its own branch.
  if (v.startsWith(QLatin1String("attr:"))) {
    const QString name = v.mid(5);
    QCoro::Task<void> editing = editAttribute(id, name, node.attribute(name));
    co_await std::move(editing);
  } else if (v.startsWith(QLatin1String("pseudo:"))) {
    const QString state = v.mid(7);
    // Sends the opposite of what the tick showed when the menu opened, so the same entry both
    // forces and releases the state.
    QCoro::Task<void> forcing = inspector.setPseudo(id, state, !forced.contains(state));
    co_await std::move(forcing);
  } else if (v == QLatin1String("html")) {
    QCoro::Task<ElementDetailsPtr> loading = ownDetails();
    const ElementDetailsPtr mine = co_await std::move(loading);
    if (guard.gone()) co_return;
    QCoro::Task<std::optional<QString>> asking =
        showTextDialog(this, QStringLiteral("devtools-html"), mine ? mine->html : QString(), t.text(editHtml), true);
    const std::optional<QString> html = co_await std::move(asking);
    if (guard.gone() || !html) co_return;
    QCoro::Task<void> setting = inspector.setOuterHtml(id, *html);
    co_await std::move(setting);
  } else if (v == QLatin1String("text")) {
    // An element with children starts with an empty field rather than its row text; a childless
    // element, a text or a comment starts with the text it has.
    QCoro::Task<std::optional<QString>> asking =
        showTextDialog(this, QStringLiteral("devtools-nodetext"), element && node.children > 0 ? QString() : node.text,
                       t.text(editText), false);
    const std::optional<QString> text = co_await std::move(asking);
    if (guard.gone() || !text) co_return;
    QCoro::Task<void> setting = inspector.setText(id, *text);
    co_await std::move(setting);
  } else if (v == QLatin1String("attr")) {
    QCoro::Task<std::optional<std::pair<QString, QString>>> asking =
        showNameValueDialog(this, NameValueRequest{QStringLiteral("devtools-attr"), std::nullopt,
                                                   t.text(attributeLabel), std::nullopt, t.text(valueLabel)});
    const std::optional<std::pair<QString, QString>> answer = co_await std::move(asking);
    if (guard.gone() || !answer) co_return;
    QCoro::Task<void> setting = inspector.setAttribute(id, answer->first, answer->second);
    co_await std::move(setting);
  } else if (v == QLatin1String("duplicate")) {
    QCoro::Task<std::optional<QString>> copying = inspector.duplicate(id);
    const std::optional<QString> copy = co_await std::move(copying);
    // Without an id for the copy there is nothing to select. Otherwise the selection moves to the
    // new node, so further edits apply to the copy.
    if (!copy) co_return;
    QCoro::Task<ElementDetailsPtr> selecting = inspector.select(*copy);
    co_await std::move(selecting);
  } else if (v == QLatin1String("hide")) {
    QCoro::Task<void> hiding = inspector.setHidden(id, !node.hidden);
    co_await std::move(hiding);
  } else if (v == QLatin1String("scroll")) {
    QCoro::Task<std::optional<Json>> scrolling = inspector.scrollTo(id);
    co_await std::move(scrolling);
  } else if (v.startsWith(QLatin1String("copy_"))) {
    QCoro::Task<ElementDetailsPtr> loading = ownDetails();
    const ElementDetailsPtr mine = co_await std::move(loading);
    if (guard.gone()) co_return;
    QString text;
    // When details are missing, the selector falls back to the row's label, the path to an empty
    // text and the markup to the node's own text. An empty selector also falls back to the label.
    if (v == QLatin1String("copy_sel")) text = mine && !mine->selector.isEmpty() ? mine->selector : node.label();
    if (v == QLatin1String("copy_xpath")) text = mine ? mine->xpath : QString();
    if (v == QLatin1String("copy_html")) text = mine ? mine->html : node.text;
    devToolsCopy(this, text);
  } else if (v == QLatin1String("delete")) {
    QCoro::Task<void> removing = inspector.remove(id);
    co_await std::move(removing);
  }
}

// ---- The panel ----

BrowserInspectorPanel::BrowserInspectorPanel(std::shared_ptr<WebPage> page, bool compact, QWidget* parent)
    : QWidget(parent),
      page_(std::move(page)),
      model_(std::make_unique<InspectorPanelModel>(page_->inspector(), compact)) {
  // model_ is made from page_ in the initialiser list, so page_ has to stay declared before it in
  // the class.
  setObjectName(QStringLiteral("devtools-inspector"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolRow = new QWidget(this);
  // Must come before the show functions and connections below: it creates pick_, the search
  // widgets, toggles_ and layout_, which they use without checks.
  buildToolRow(toolRow);
  column->addWidget(toolRow);
  body_ = new QWidget(this);
  column->addWidget(body_, 1);
  // Compact stacks the switch above one pane, wide sets both panes side by side. Both layouts
  // share QBoxLayout, which showPane() relies on when it adds with stretch.
  auto* bodyLayout = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(body_)) : new QHBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  if (compact) {
    const AppLocalizations& t = AppLocalizations::of(this);
    // false stands for the tree and true for the details, matching showDetails. The switch writes
    // only to the model; the panes follow from its signal.
    auto* panes = new VoSegmented<bool>(
        {false, true}, false, {t.text(paneTree), t.text(paneDetails)},
        [this](const bool& details) { model_->showDetails.set(details); }, body_);
    panes->setObjectName(QStringLiteral("devtools-panes"));
    auto* holder = new QWidget(body_);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(browser::kBarSide, browser::kBarGap, browser::kBarSide, browser::kBarGap);
    holderLayout->addWidget(panes);
    bodyLayout->addWidget(holder);
    // Sets the switch when the model changes showDetails for another reason than a click on it.
    connect(&model_->showDetails, &NotifierSignals::changed, panes,
            [this, panes] { panes->setValue(model_->showDetails.value()); });
    followLanguage(panes, [panes](const AppLocalizations& tr) {
      panes->setLabels({tr.text(paneTree), tr.text(paneDetails)});
    });
  }
  connect(&model_->showDetails, &NotifierSignals::changed, this, [this] { showPane(); });
  showPane();
  connect(&model_->search, &NotifierSignals::changed, this, [this] { showSearch(); });
  WebInspector& inspector = page_->inspector();
  // The selection is in this list because the layout toggle's enabled state depends on the
  // selected element, not just on its own flag.
  for (const NotifierSignals* n : std::initializer_list<const NotifierSignals*>{
           &inspector.outlines, &inspector.paintBlocks, &inspector.rulers, &inspector.measuring,
           &inspector.layoutOverlay, &inspector.selected}) {
    connect(n, &NotifierSignals::changed, this, [this] { showToggles(); });
  }
  connect(&page_->picking, &NotifierSignals::changed, this, [this] { pick_->setActive(page_->picking.value()); });
  // Picking may already be running when the panel is made, so the button's state is read once here
  // besides following the signal.
  pick_->setActive(page_->picking.value());
  showSearch();
  showToggles();
  followLanguage(this, [this](const AppLocalizations& t) {
    pick_->setTip(t.text(pickElement));
    search_->setHint(t.text(inspectorSearch));
    previous_->setTip(t.text(previousHit));
    next_->setTip(t.text(nextHit));
  });
}

BrowserInspectorPanel::~BrowserInspectorPanel() { life_.end(); }

void BrowserInspectorPanel::buildToolRow(QWidget* row) {
  // The margins below, 3 above and 4 under the buttons, add up to the 2 * 3 + 1 extra pixels here;
  // change them together or the buttons no longer fit the row.
  row->setFixedHeight(browser::kToolButtonSmall + 2 * 3 + 1);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(browser::kBarSide, 3, browser::kBarSide, 4);
  layout->setSpacing(browser::kBarGap);
  const AppLocalizations& t = AppLocalizations::of(this);
  pick_ = toolButton(
      browserIcon(BrowserIcon::pick), QStringLiteral("devtools-pick"), browser::kToolButtonSmall, browser::kToolGlyph,
      [this] { ignoringFailure(page_->picking.value() ? page_->stopPicking() : page_->startPicking()); }, row);
  layout->addWidget(pick_);
  VoTextFieldOptions options;
  options.mono = true;
  options.dense = true;
  options.hint = t.text(inspectorSearch);
  // The search runs when the text is submitted, not while typing; hits arrive through the model's
  // search notifier and showSearch().
  options.onSubmitted = [this](const QString& text) { ignoringFailure(model_->find(text)); };
  search_ = new VoTextField(options, row);
  search_->setObjectName(QStringLiteral("devtools-inspector-search"));
  search_->setFixedWidth(model_->compact ? browser::kInspectorSearchCompact : browser::kInspectorSearchWidth);
  layout->addWidget(search_);
  counter_ = new VoText(
      QString(),
      [](const Vo& vo) {
        VoTextStyle s = vo.type.caption().withColor(vo.colors.inkMuted);
        s.size = 11;
        return s;
      },
      row);
  counter_->setObjectName(QStringLiteral("devtools-search-counter"));
  previous_ = toolButton(
      VoGlyph::arrowUp, QStringLiteral("devtools-search-previous"), browser::kSmallButtonSide,
      browser::kSmallButtonGlyph, [this] { model_->step(-1); }, row);
  next_ = toolButton(
      VoGlyph::arrowDown, QStringLiteral("devtools-search-next"), browser::kSmallButtonSide, browser::kSmallButtonGlyph,
      [this] { model_->step(1); }, row);
  layout->addWidget(counter_);
  layout->addWidget(previous_);
  layout->addWidget(next_);
  layout->addStretch(1);
  WebInspector& inspector = page_->inspector();
  struct Spec {
    BrowserIcon icon;
    const Text* tip;
    const char* name;
    Notifier<bool>* value;
    // Pairs each flag with the setter that changes it, so one loop can build the buttons. A click
    // calls the setter with the opposite of the flag instead of writing the flag directly.
    QCoro::Task<void> (WebInspector::*set)(bool);
    bool wideOnly;
  };
  const Spec specs[] = {
      {BrowserIcon::cells, &outlines, "devtools-outlines", &inspector.outlines, &WebInspector::setOutlines, false},
      {BrowserIcon::palette, &paintBlocks, "devtools-paint", &inspector.paintBlocks, &WebInspector::setPaintBlocks,
       false},
      {BrowserIcon::ruler, &rulers, "devtools-rulers", &inspector.rulers, &WebInspector::setRulers, true},
      {BrowserIcon::setSquare, &measure, "devtools-measure", &inspector.measuring, &WebInspector::setMeasuring, true},
      {BrowserIcon::grid, &layoutOverlay, "devtools-layout", &inspector.layoutOverlay, &WebInspector::setLayoutOverlay,
       false},
  };
  for (const Spec& spec : specs) {
    // Rulers and measuring are left out of the compact row; toggles_ then holds three buttons
    // instead of five.
    if (spec.wideOnly && model_->compact) continue;
    // The flag and setter are copied into the handler because specs is local and ends with this
    // function. The look of the button follows the flag through showToggles(), not the click.
    VoIconButton* toggle = toolButton(
        browserIcon(spec.icon), QString::fromLatin1(spec.name), browser::kToolButtonSmall, browser::kToolGlyph,
        [this, value = spec.value, set = spec.set] { ignoringFailure((page_->inspector().*set)(!value->value())); },
        row);
    // The pointer goes into a void* property so that showToggles() can find the button's flag
    // again. It casts back to Notifier<bool>*, so no other type may be stored here.
    toggle->setProperty("value", QVariant::fromValue(static_cast<void*>(spec.value)));
    toggle->setTip(t.text(*spec.tip));
    followLanguage(toggle, [toggle, tip = spec.tip](const AppLocalizations& tr) { toggle->setTip(tr.text(*tip)); });
    toggles_.append(toggle);
    layout->addWidget(toggle);
    // showToggles() uses layout_ unchecked, so this entry must stay in the table and must not
    // become wide-only.
    if (spec.value == &inspector.layoutOverlay) layout_ = toggle;
  }
}

// Without hits the counter and both arrows disappear together, which also covers the state before
// the first search.
void BrowserInspectorPanel::showSearch() {
  const InspectorSearch& s = model_->search.value();
  const bool any = !s.hits.isEmpty();
  counter_->setText(searchCounter(s));
  counter_->setVisible(any);
  previous_->setVisible(any);
  next_->setVisible(any);
}

void BrowserInspectorPanel::showToggles() {
  for (VoIconButton* toggle : toggles_) {
    const auto* value = static_cast<Notifier<bool>*>(toggle->property("value").value<void*>());
    toggle->setActive(value->value());
  }
  // Both no selection and a selection with empty layout data switch the overlay button off.
  const ElementDetailsPtr selected = page_->inspector().selected.value();
  const bool layoutOn = selected && !selected->layout.isEmpty();
  // Without a grid or flex element the switch has nothing to draw: no action, shown disabled.
  layout_->setEnabled(layoutOn);
}

// Creates the panes that should exist and are missing. In wide form both are built at the first
// call and later calls change nothing; in compact form each call removes what is there and builds
// the pane that showDetails asks for.
void BrowserInspectorPanel::showPane() {
  const bool compact = model_->compact;
  const bool detailsPane = model_->showDetails.value();
  auto* layout = static_cast<QBoxLayout*>(body_->layout());
  // In the narrow layout only one pane exists; the one left goes and comes back fresh.
  if (compact) {
    // Deleting a null pointer does nothing, so the first call passes through here too. The pane
    // switch sits in body_ outside both panes and survives the deletion it triggers.
    delete tree_;
    tree_ = nullptr;
    delete details_;
    details_ = nullptr;
    // These widgets were children of details_ and went with it, so the pointers must be cleared
    // before anyone tests them.
    tabs_ = nullptr;
    content_ = nullptr;
    prompt_ = nullptr;
    view_ = nullptr;
    // Left at fonts, say, it would make showView() take that view as present and skip building it,
    // although view_ is null.
    viewTab_.reset();
    headerRow_ = nullptr;
    header_ = nullptr;
    size_ = nullptr;
  }
  if (!compact || !detailsPane) {
    if (!tree_) {
      tree_ = new BrowserDomTree(page_, body_);
      // Stretch 5 here against 6 for the details: of 1100 free pixels the tree gets about 500 and
      // the details about 600.
      layout->addWidget(tree_, 5);
      if (!compact) {
        auto* divider = new QWidget(body_);
        divider->setFixedWidth(1);
        divider->setObjectName(QStringLiteral("devtools-divider"));
        // A plain QWidget does not paint its background by default; without this the divider's
        // palette colour would not show.
        divider->setAutoFillBackground(true);
        voWatch(divider, [divider] {
          QPalette palette = divider->palette();
          palette.setColor(QPalette::Window, Vo::of(divider).colors.line);
          divider->setPalette(palette);
        });
        layout->addWidget(divider);
      }
    }
  }
  if (!compact || detailsPane) {
    if (!details_) {
      details_ = new QWidget(body_);
      details_->setObjectName(QStringLiteral("devtools-details"));
      layout->addWidget(details_, 6);
      auto* column = new QVBoxLayout(details_);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      const AppLocalizations& t = AppLocalizations::of(this);
      QList<VoTab> tabs;
      // The order has to match kDetailTabs, because a tab's position is used as the index into it
      // both for the choice and for the object names.
      const Text* labels[] = {&tabRules, &tabComputed,   &tabBox,  &tabVariables, &tabLayout,
                              &tabFonts, &tabAnimations, &tabA11y, &tabListeners};
      for (const Text* label : labels) tabs.append(VoTab{t.text(*label), {}});
      // The new tab bar starts at index 0, so the model is set back to the matching tab; otherwise
      // a rebuilt compact pane would show one tab lit and another one's content.
      model_->tab.set(DetailTab::rules);
      tabs_ = new VoTabs(
          tabs, 0,
          [this](int i) {
            // The model is set first because showDetails() reads the tab from it.
            model_->tab.set(kDetailTabs[std::size_t(i)]);
            tabs_->setIndex(i);
            showDetails();
          },
          true, details_);
      for (int i = 0; i < int(kDetailTabs.size()); ++i)
        tabs_->tab(i)->setObjectName(QStringLiteral("devtools-detail-") + detailTabName(kDetailTabs[std::size_t(i)]));
      tabs_->setFixedHeight(browser::kDetailTabsHeight);
      column->addWidget(tabs_);
      headerRow_ = new QWidget(details_);
      auto* header = new QHBoxLayout(headerRow_);
      header->setContentsMargins(browser::kDetailInset, browser::kBarSide, browser::kBarSide, browser::kBarGap);
      header_ = new VoText(
          QString(), [](const Vo& vo) { return vo.type.monoStrong().withColor(vo.colors.ink); }, headerRow_);
      header_->setObjectName(QStringLiteral("devtools-element-selector"));
      size_ = new VoText(
          QString(),
          [](const Vo& vo) {
            VoTextStyle s = vo.type.caption().withColor(vo.colors.inkMuted);
            s.size = 11;
            return s;
          },
          headerRow_);
      auto* copy = toolButton(
          VoGlyph::copy, QStringLiteral("devtools-copy-selector"), browser::kSmallButtonSide, 13,
          [this] {
            if (const ElementDetailsPtr d = page_->inspector().selected.value()) devToolsCopy(this, d->selector);
          },
          headerRow_);
      copy->setTip(t.text(copySelector));
      header->addWidget(header_, 1);
      header->addWidget(size_);
      header->addWidget(copy);
      column->addWidget(headerRow_);
      content_ = new QStackedWidget(details_);
      prompt_ = new VoText(
          t.text(selectPrompt), [](const Vo& vo) { return vo.type.bodyMuted(); }, content_);
      prompt_->setObjectName(QStringLiteral("devtools-select-prompt"));
      prompt_->setAlignment(Qt::AlignCenter);
      prompt_->setContentsMargins(16, 16, 16, 16);
      content_->addWidget(prompt_);
      column->addWidget(content_, 1);
      // The pane itself is the context object, so the connection ends when it is deleted and a
      // rebuilt compact pane does not react twice.
      connect(&page_->inspector().selected, &NotifierSignals::changed, details_, [this] { showDetails(); });
      showDetails();
    }
  }
}

void BrowserInspectorPanel::showDetails() {
  // In compact form the tree may be the only pane, and then the header and content pointers are
  // null.
  if (!details_) return;
  const ElementDetailsPtr selected = page_->inspector().selected.value();
  const DetailTab tab = model_->tab.value();
  // The header names one element, so it is hidden without a selection and on the four tabs whose
  // views stay in place across selections.
  headerRow_->setVisible(selected && tab != DetailTab::variables && tab != DetailTab::fonts &&
                         tab != DetailTab::animations && tab != DetailTab::computed);
  // Without a selection the old texts stay in the labels, which is harmless because the row is
  // hidden then.
  if (selected) {
    header_->setText(selected->selector);
    size_->setText(elementSizeText(*selected));
  }
  // The old view is dropped along with showing the prompt, so it does not linger with details of
  // an element no longer selected.
  if (!selected && detailTabNeedsSelection(tab)) {
    dropView();
    content_->setCurrentWidget(prompt_);
    return;
  }
  showView(tab, selected);
}

// Removing a widget from the stack neither deletes nor unparents it, so it is hidden and then
// deleted later. The delay matters because the change may have been set off by a control inside
// this very view.
void BrowserInspectorPanel::dropView() {
  if (!view_) return;
  content_->removeWidget(view_);
  view_->hide();
  view_->deleteLater();
  view_ = nullptr;
  viewTab_.reset();
}

void BrowserInspectorPanel::showView(DetailTab tab, const ElementDetailsPtr& selected) {
  // The page-wide tabs and the computed list keep their state (lists read from the page, a
  // filter) while other elements are selected; the element's other tabs are built again from
  // each new details, the keyboard focus kept on the same control.
  if (tab == DetailTab::fonts || tab == DetailTab::animations || tab == DetailTab::variables ||
      tab == DetailTab::computed) {
    // An empty viewTab_ also differs from every tab, so the first view is built here too. When the
    // tab is unchanged, the existing view just receives the new details.
    if (viewTab_ != tab) {
      dropView();
      if (tab == DetailTab::fonts)
        view_ = new BrowserFontsView(page_, content_);
      else if (tab == DetailTab::animations)
        view_ = new BrowserAnimationsView(page_, content_);
      else if (tab == DetailTab::variables)
        view_ = new BrowserVariablesView(page_, selected, content_);
      else
        view_ = new BrowserComputedView(content_);
      viewTab_ = tab;
      content_->addWidget(view_);
    }
    // At most one of these casts succeeds, the one for the view in place. The animations view
    // takes no details, so it is not among them.
    if (auto* fonts = qobject_cast<BrowserFontsView*>(view_)) fonts->setDetails(selected);
    if (auto* variables = qobject_cast<BrowserVariablesView*>(view_)) variables->setDetails(selected);
    if (auto* computed = qobject_cast<BrowserComputedView*>(view_)) computed->setDetails(selected);
    content_->setCurrentWidget(view_);
    return;
  }
  // The name has to be read before dropView(), while the old view still holds the focus. Focus
  // outside the view is ignored, so a rebuild does not pull it away from the search field.
  QString focused;
  if (QWidget* focus = QApplication::focusWidget(); focus && view_ && view_->isAncestorOf(focus))
    focused = focus->objectName();
  dropView();
  switch (tab) {
    case DetailTab::rules:
      view_ = new BrowserRulesView(page_, selected, content_);
      break;
    case DetailTab::box:
      view_ = new BrowserBoxView(page_, selected, content_);
      break;
    case DetailTab::layout:
      view_ = new BrowserLayoutView(page_, selected, content_);
      break;
    case DetailTab::a11y:
      view_ = new BrowserA11yView(selected, content_);
      break;
    // The kept tabs have returned above, which leaves the listeners here. A new tab without a case
    // of its own would end up with this view as well.
    default:
      view_ = new BrowserListenersView(selected, content_);
      break;
  }
  viewTab_ = tab;
  content_->addWidget(view_);
  content_->setCurrentWidget(view_);
  // Works only for controls whose object name is the same in each build; an unnamed control, or
  // one the new element has no match for, loses the focus.
  if (!focused.isEmpty()) {
    if (QWidget* again = view_->findChild<QWidget*>(focused)) again->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace quorindal
