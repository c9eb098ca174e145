#include "ui/widgets/vo_banner.h"

#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

namespace {

constexpr int kPadX = 16;
constexpr int kBannerPadY = 8;

class BannerAction : public VoInteractive {
 public:
  BannerAction(const QString& label, QWidget* parent) : VoInteractive(parent), label_(label) {}

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const VoTextStyle style = vo().type.smallStrong();
    const QRectF text = QRectF(rect()).adjusted(6, 3, -6, -3);
    voDrawLine(painter, text, label_, style);
    if (state.hovered) {
      painter.setPen(QPen(style.color, 1));
      const qreal y = text.center().y() + style.size * 0.55;
      painter.drawLine(QPointF(text.left(), y), QPointF(text.left() + voTextWidth(label_, style), y));
    }
  }

 private:
  QString label_;
};

}  // namespace

VoBanner::VoBanner(const QString& message, const VoIcon& icon, const std::optional<QString>& actionLabel,
                   std::function<void()> onAction, VoBannerTone tone, QWidget* parent)
    : QWidget(parent), icon_(icon), tone_(tone) {
  message_ = new VoText(
      message, [](const Vo& v) { return v.type.ui(v.type.sizeSm()); }, this);
  message_->setMaxLines(2);
  if (actionLabel) {
    actionLabel_ = *actionLabel;
    action_ = new BannerAction(*actionLabel, this);
    action_->setObjectName("banner-action");
    action_->setSemanticLabel(*actionLabel);
    action_->setOnTap(std::move(onAction));
  }
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  voWatch(this, [this] { updateGeometry(); });
}

QColor VoBanner::toneColor() const {
  const VoColors c = Vo::of(this).colors;
  switch (tone_) {
    case VoBannerTone::neutral:
      return c.inkMuted;
    case VoBannerTone::warn:
      return c.warning;
    case VoBannerTone::bad:
      return c.danger;
  }
  return c.inkMuted;
}

int VoBanner::actionWidth() const {
  if (!action_) return 0;
  return int(std::ceil(voTextWidth(actionLabel_, Vo::of(this).type.smallStrong()))) + 12;
}

int VoBanner::heightForWidth(int width) const {
  const int textWidth = std::max(0, width - 2 * kPadX - 16 - 8 - (action_ ? 12 + actionWidth() : 0));
  return 2 * kBannerPadY + 1 + std::max(18, message_->heightForWidth(textWidth));
}

void VoBanner::resizeEvent(QResizeEvent*) {
  const int actionW = actionWidth();
  const int textX = kPadX + 16 + 8;
  const int textWidth = std::max(0, width() - textX - kPadX - (action_ ? 12 + actionW : 0));
  const int textHeight = message_->heightForWidth(textWidth);
  message_->setGeometry(textX, (height() - 1 - textHeight) / 2, textWidth, textHeight);
  if (action_) {
    const int h = int(voLineHeight(Vo::of(this).type.smallStrong())) + 6;
    action_->setGeometry(width() - kPadX - actionW, (height() - 1 - h) / 2, actionW, h);
  }
}

void VoBanner::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
  icon_.paint(painter, QRectF(kPadX, (height() - 1 - 16) / 2.0, 16, 16), toneColor());
}

}  // namespace quorindal
