#include "ui/widgets/vo_menu.h"

#include "l10n/localization_scope.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_content.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_surface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {
constexpr int kMenuPadX = 12;
constexpr int kMenuPadY = 4;
constexpr int kDivider = 9;
constexpr int kMinWidth = 112;
constexpr int kMenuMaxWidth = 400;

VoTextStyle menuLabelStyle(const Vo& vo, const VoMenuRow& row) {
  return vo.type.ui(vo.type.sizeBase(), row.danger ? vo.colors.danger : vo.colors.ink);
}
VoTextStyle sideStyle(const Vo& vo) { return vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted); }
}  // namespace

QRect voMenuRect(QSize window, QPoint point, QSize size) {
  const int width = std::min(size.width(), window.width());
  const int height = std::min(size.height(), window.height());
  // Upper bound first, then the lower one, so the menu never starts outside the window.
  const int x = std::max(0, std::min(point.x(), window.width() - width));
  const int y = std::max(0, std::min(point.y(), window.height() - height));
  return {x, y, width, height};
}

VoMenuPanel::VoMenuPanel(std::vector<VoMenuRow> rows, QWidget* parent) : QWidget(parent), rows_(std::move(rows)) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  voWatch(this, [this] { updateGeometry(); });
}

int VoMenuPanel::rowHeight() const { return Vo::of(this).touch() ? 52 : 36; }

QRect VoMenuPanel::rowRect(int index) const {
  int y = kMenuPadY;
  for (int i = 0; i < index; ++i) y += rows_[std::size_t(i)].divider ? kDivider : rowHeight();
  return {0, y, width(), rows_[std::size_t(index)].divider ? kDivider : rowHeight()};
}

QSize VoMenuPanel::sizeHint() const {
  const Vo vo = Vo::of(this);
  qreal widest = 0;
  int height = 2 * kMenuPadY;
  for (const VoMenuRow& row : rows_) {
    height += row.divider ? kDivider : rowHeight();
    if (row.divider) continue;
    qreal w = 2 * kMenuPadX + voTextWidth(row.label, menuLabelStyle(vo, row));
    if (!row.icon.isNull()) w += (row.dotColor ? 10 : 16) + 8;
    if (row.detail) w += 12 + voTextWidth(*row.detail, sideStyle(vo));
    if (row.shortcut) w += 12 + voTextWidth(*row.shortcut, sideStyle(vo));
    widest = std::max(widest, w);
  }
  return {std::clamp(int(std::ceil(widest)) + 2, kMinWidth, kMenuMaxWidth), height + 2};
}

int VoMenuPanel::rowAt(QPoint pos) const {
  for (int i = 0; i < int(rows_.size()); ++i) {
    if (rowRect(i).contains(pos)) return rows_[std::size_t(i)].divider ? -1 : i;
  }
  return -1;
}

void VoMenuPanel::setHighlighted(int row) {
  const bool choosable = row >= 0 && row < int(rows_.size()) && !rows_[std::size_t(row)].divider;
  highlighted_ = choosable ? row : -1;
  update();
}

void VoMenuPanel::step(int from, int direction) {
  const int count = int(rows_.size());
  for (int i = from + direction; i >= 0 && i < count; i += direction) {
    if (!rows_[std::size_t(i)].divider) {
      highlighted_ = i;
      update();
      return;
    }
  }
}

void VoMenuPanel::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < int(rows_.size()); ++i) {
    const VoMenuRow& row = rows_[std::size_t(i)];
    const QRect r = rowRect(i);
    if (row.divider) {
      painter.fillRect(QRectF(0, r.center().y(), width(), 1), vo.colors.line);
      continue;
    }
    if (i == highlighted_) painter.fillRect(r.adjusted(4, 0, -4, 0), vo.colors.hover());
    qreal x = kMenuPadX;
    const qreal right = width() - kMenuPadX;
    if (!row.icon.isNull()) {
      const qreal size = row.dotColor ? 10 : 16;
      const QColor color = row.danger ? vo.colors.danger : row.dotColor ? *row.dotColor : vo.colors.inkMuted;
      row.icon.paint(painter, QRectF(x, r.center().y() - size / 2 + 0.5, size, size), color);
      x += size + 8;
    }
    qreal end = right;
    if (row.shortcut) {
      const qreal w = std::ceil(voTextWidth(*row.shortcut, sideStyle(vo)));
      voDrawLine(painter, QRectF(end - w, r.top(), w, r.height()), *row.shortcut, sideStyle(vo), Qt::AlignRight);
      end -= w + 12;
    }
    const qreal free = std::max<qreal>(0, end - x);
    if (row.detail) {
      // Label three shares, detail two shares of the free width.
      const qreal detailWidth = free * 2 / 5 - 12;
      voDrawLine(painter, QRectF(end - detailWidth, r.top(), detailWidth, r.height()), *row.detail, sideStyle(vo),
                 Qt::AlignRight);
      voDrawLine(painter, QRectF(x, r.top(), free * 3 / 5, r.height()), row.label, menuLabelStyle(vo, row));
    } else {
      voDrawLine(painter, QRectF(x, r.top(), free, r.height()), row.label, menuLabelStyle(vo, row));
    }
  }
}

void VoMenuPanel::mouseMoveEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  if (row != highlighted_) {
    highlighted_ = row;
    update();
  }
}

void VoMenuPanel::leaveEvent(QEvent*) {
  highlighted_ = -1;
  update();
}

void VoMenuPanel::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  if (row >= 0 && event->button() == Qt::LeftButton && onChoose_) onChoose_(row);
}

void VoMenuPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Down:
      step(highlighted_, 1);
      break;
    case Qt::Key_Up:
      step(highlighted_ < 0 ? int(rows_.size()) : highlighted_, -1);
      break;
    case Qt::Key_Home:
      step(-1, 1);
      break;
    case Qt::Key_End:
      step(int(rows_.size()), -1);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (highlighted_ >= 0 && onChoose_) onChoose_(highlighted_);
      break;
    default:
      event->ignore();
      return;
  }
  event->accept();
}

VoModalRoute* openVoMenu(QWidget* context, std::vector<VoMenuRow> rows, QPoint globalPos, int highlighted) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  const Vo vo = Vo::of(context);
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.raised; });
  page->setBorder([](const VoColors& c) { return c.line; }, VoSurface::all);
  page->setRadius(VoRadius::surface);
  auto* panel = new VoMenuPanel(std::move(rows));
  panel->setObjectName("menu-panel");
  panel->setHighlighted(highlighted);
  VoModalRoute::Options options;
  options.barrier = QColor(Qt::transparent);
  options.dismissible = true;
  options.durationMs = vo.motion.duration(120);
  options.transition = VoModalRoute::Transition::fade;
  const QPoint point = window->mapFromGlobal(globalPos);
  options.place = [point, panel](QSize size, QWidget*) { return voMenuRect(size, point, panel->sizeHint()); };
  auto* route = new VoModalRoute(window, page, options);
  panel->setOnChoose([route](int index) { route->pop(index); });
  voSetModalContent(page, panel);
  route->open();
  panel->setFocus(Qt::PopupFocusReason);
  // The rows are words of the language the menu opened in: a switch of language closes it, as a
  // click elsewhere does, rather than leave the old words showing.
  followLanguage(panel, [route, opened = &AppLocalizations::inEffect(panel)](const AppLocalizations& now) {
    if (&now != opened)
      QMetaObject::invokeMethod(
          route, [route] { route->dismiss(); }, Qt::QueuedConnection);
  });
  return route;
}

}  // namespace quorindal
