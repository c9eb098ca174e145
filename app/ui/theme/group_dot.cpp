#include "ui/theme/group_dot.h"

#include "l10n/localization_scope.h"
#include "ui/theme/group_colors.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_image_accessible.h"
#include "ui/theme/vo_theme_service.h"

#include <QPainter>

namespace quorindal {

GroupDot::GroupDot(std::optional<GroupColor> color, int size, QWidget* parent)
    : QWidget(parent), color_(color), size_(size) {
  setAttribute(Qt::WA_TranslucentBackground);
  voWatch(this);
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void GroupDot::setColor(std::optional<GroupColor> color) {
  if (color == color_) return;
  color_ = color;
  refresh();
}

void GroupDot::refresh() {
  setFixedSize(sizeHint());
  setVoImageLabel(this, color_ ? groupColorLabel(AppLocalizations::inEffect(this), color_) : QString());
  updateGeometry();
  update();
}

QSize GroupDot::sizeHint() const { return color_ ? QSize(size_, size_) : QSize(0, 0); }

void GroupDot::paintEvent(QPaintEvent*) {
  if (!color_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(groupColorOf(*color_, Vo::of(this).colors));
  painter.drawEllipse(QRectF(0, 0, size_, size_));
}

}  // namespace quorindal
