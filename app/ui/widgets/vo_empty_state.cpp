#include "ui/widgets/vo_empty_state.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

namespace {

constexpr int kMaxColumn = 380;

// Centres a column at most 380 wide with 24 pixels of padding; returns the column layout.
QVBoxLayout* centredColumn(QWidget* host) {
  auto* outer = new QVBoxLayout(host);
  outer->setContentsMargins(24, 24, 24, 24);
  outer->addStretch();
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* column = new QWidget;
  column->setMaximumWidth(kMaxColumn);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // No alignment on the layout itself: an aligned layout gets its one-line size hint, and its
  // texts would stay one line, cut, whatever their height for the column's width.
  row->addWidget(column, 1);
  row->addStretch();
  outer->addLayout(row);
  outer->addStretch();
  return layout;
}

SignalMark* mark(QWidget* owner, std::function<QColor(const VoColors&)> colorOf) {
  auto* m = new SignalMark(48, 2, colorOf(Vo::of(owner).colors));
  voWatch(m, [m, colorOf] { m->setColor(colorOf(Vo::of(m).colors)); });
  return m;
}

// Its height follows its width, so a long text takes the lines it needs in the column.
VoText* wrappedStateText(const QString& text, VoText::StyleOf style) {
  return voWrapping(new VoText(text, std::move(style)));
}

}  // namespace

VoEmptyState::VoEmptyState(const Options& options, QWidget* parent) : QWidget(parent) {
  QVBoxLayout* column = centredColumn(this);
  column->addWidget(options.mark ? options.mark : mark(this, [](const VoColors& c) { return c.inkMuted; }), 0,
                    Qt::AlignLeft);
  column->addSpacing(16);
  title_ = wrappedStateText(options.title,
                            options.compact
                                ? VoText::StyleOf([](const Vo& v) { return v.type.bodyStrong(); })
                                : VoText::StyleOf([](const Vo& v) { return v.type.ui(17, std::nullopt, 600, 1.25); }));
  title_->setObjectName("empty-title");
  column->addWidget(title_);
  if (options.body) {
    column->addSpacing(8);
    body_ = wrappedStateText(*options.body, [](const Vo& v) { return v.type.bodyMuted(); });
    column->addWidget(body_);
  }
  if (options.primaryLabel || options.secondaryLabel) {
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    if (options.primaryLabel) {
      primary_ = new VoButton(*options.primaryLabel, options.onPrimary, VoButtonVariant::primary);
      buttons->addWidget(primary_);
    }
    if (options.primaryLabel && options.secondaryLabel) buttons->addSpacing(8);
    if (options.secondaryLabel) {
      secondary_ = new VoButton(*options.secondaryLabel, options.onSecondary, VoButtonVariant::secondary);
      buttons->addWidget(secondary_);
    }
    buttons->addStretch();
    column->addLayout(buttons);
  }
}

void VoEmptyState::setTexts(const QString& title, const std::optional<QString>& body) {
  title_->setText(title);
  if (body_ && body) body_->setText(*body);
}

VoSkeletonRows::VoSkeletonRows(int count, const std::optional<QString>& label, QWidget* parent)
    : QWidget(parent), count_(std::max(0, count)) {
  if (label) setAccessibleName(*label);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  voWatch(this, [this] { updateGeometry(); });
}

int VoSkeletonRows::rowHeight() const { return Vo::of(this).touch() ? 52 : 36; }

std::array<int, 3> VoSkeletonRows::barWidths(int row) { return {120 + 24 * (row % 3), 140, 80}; }

QSize VoSkeletonRows::sizeHint() const { return {480, count_ * rowHeight()}; }

void VoSkeletonRows::paintEvent(QPaintEvent*) {
  const VoColors c = Vo::of(this).colors;
  QPainter painter(this);
  const int h = rowHeight();
  for (int i = 0; i < count_; ++i) {
    const int top = i * h;
    painter.fillRect(QRect(0, top + h - 1, width(), 1), voWithAlpha(c.line, 0.6));
    qreal x = 16;
    for (int w : barWidths(i)) {
      voDrawBox(painter, QRectF(x, top + (h - 10) / 2.0, w, 10), VoRadius::thumb, c.line);
      x += w + 24;
    }
  }
}

VoErrorState::VoErrorState(const QString& title, const QString& detail, const QString& retryLabel,
                           std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
  QVBoxLayout* column = centredColumn(this);
  column->addWidget(mark(this, [](const VoColors& c) { return c.danger; }), 0, Qt::AlignLeft);
  column->addSpacing(16);
  column->addWidget(wrappedStateText(title, [](const Vo& v) { return v.type.ui(17, std::nullopt, 600, 1.25); }));
  column->addSpacing(8);
  auto* text = wrappedStateText(detail, [](const Vo& v) { return v.type.bodyMuted(); });
  text->setObjectName("error-detail");
  column->addWidget(text);
  column->addSpacing(16);
  auto* row = new QHBoxLayout;
  retry_ = new VoButton(retryLabel, std::move(onRetry), VoButtonVariant::secondary);
  row->addWidget(retry_);
  row->addStretch();
  column->addLayout(row);
}

}  // namespace quorindal
