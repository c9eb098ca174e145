#include "ui/widgets/vo_switch.h"

#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorindal {

namespace {
constexpr int kRowPad = 8;
constexpr int kTrackGap = 16;
}  // namespace

class SwitchTrack : public VoInteractive {
 public:
  SwitchTrack(VoSwitch* owner) : VoInteractive(owner), owner_(owner) {}

 protected:
  void paintContent(QPainter& painter, const VoInteractionState&) override {
    const Vo v = vo();
    const VoColors& c = v.colors;
    const bool enabled = owner_->isSwitchEnabled();
    const int k = v.touch() ? 18 : 14;
    const QRectF track(0, 0, width(), height());
    const double t = owner_->knobPosition();
    // Colours follow the animated position so the track blends with the knob.
    const QColor onFill = enabled ? c.accent : voWithAlpha(c.accent, 0.4);
    const QColor fill = voWithAlpha(onFill, onFill.alphaF() * t);
    const QColor border = voWithAlpha(enabled ? c.lineStrong() : c.line, 1 - t);
    voDrawBox(painter, track, height() / 2.0, fill, border, 1.5);
    const qreal x = 2 + 1 + t * (width() - k - 6);
    const QColor offKnob = enabled ? c.inkMuted : voWithAlpha(c.inkMuted, 0.55);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(voLerpColor(offKnob, c.onAccent, t));
    painter.drawEllipse(QRectF(x, (height() - k) / 2.0, k, k));
  }

 private:
  VoSwitch* owner_;
};

VoSwitch::VoSwitch(bool value, std::function<void(bool)> onChanged, const QString& label,
                   const std::optional<QString>& description, QWidget* parent)
    : VoInteractive(parent), value_(value), knob_(value ? 1 : 0) {
  setFocusable(false);
  setShowFocusRing(false);
  setIsButton(false);
  track_ = new SwitchTrack(this);
  track_->setObjectName("switch-track");
  track_->setSemanticLabel(label);
  track_->setSelected(value);
  label_ = new VoText(
      label, [](const Vo& v) { return v.type.ui(v.type.sizeBase()); }, this);
  label_->setMaxLines(0);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (description) {
    description_ = new VoText(
        *description, [](const Vo& v) { return v.type.smallMuted(); }, this);
    description_->setMaxLines(0);
    description_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  animation_ = new QVariantAnimation(this);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    knob_ = v.toDouble();
    track_->update();
  });
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setOnChanged(std::move(onChanged));
}

void VoSwitch::setTexts(const QString& label, const std::optional<QString>& description) {
  track_->setSemanticLabel(label);
  label_->setText(label);
  if (description_ && description) description_->setText(*description);
  updateGeometry();
  layoutParts();
}

void VoSwitch::setOnChanged(std::function<void(bool)> onChanged) {
  onChanged_ = std::move(onChanged);
  if (onChanged_) {
    setOnTap([this] { toggle(); });
    track_->setOnTap([this] { toggle(); });
  } else {
    setOnTap({});
    track_->setOnTap({});
  }
  update();
  track_->update();
}

void VoSwitch::toggle() {
  if (onChanged_) onChanged_(!value_);
}

void VoSwitch::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  track_->setSelected(value);
  const int duration = vo().motion.duration(120);
  animation_->stop();
  if (duration == 0) {
    knob_ = value ? 1 : 0;
    track_->update();
    return;
  }
  animation_->setDuration(duration);
  animation_->setStartValue(knob_);
  animation_->setEndValue(value ? 1.0 : 0.0);
  animation_->start();
}

QSize VoSwitch::trackSize() const {
  const bool touch = vo().touch();
  const int k = touch ? 18 : 14;
  return {touch ? 40 : 32, k + 6};
}

int VoSwitch::heightForWidth(int width) const {
  const int textWidth = std::max(0, width - kTrackGap - trackSize().width());
  int text = label_->heightForWidth(textWidth);
  if (description_) text += 2 + description_->heightForWidth(textWidth);
  return 2 * kRowPad + std::max(text, trackSize().height());
}

QSize VoSwitch::sizeHint() const { return {320, heightForWidth(320)}; }

void VoSwitch::resizeEvent(QResizeEvent*) { layoutParts(); }

void VoSwitch::layoutParts() {
  const QSize track = trackSize();
  const int textWidth = std::max(0, width() - kTrackGap - track.width());
  const int labelHeight = label_->heightForWidth(textWidth);
  label_->setGeometry(0, kRowPad, textWidth, labelHeight);
  if (description_) {
    description_->setGeometry(0, kRowPad + labelHeight + 2, textWidth, description_->heightForWidth(textWidth));
  }
  track_->setFocusRingRadius(track.height() / 2.0);
  track_->setGeometry(width() - track.width(), kRowPad, track.width(), track.height());
}

}  // namespace quorindal
