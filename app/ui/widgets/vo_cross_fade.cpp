#include "ui/widgets/vo_cross_fade.h"

#include "ui/theme/vo.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace quorindal {
namespace {

const char* const kFadeProperty = "voCrossFade";

// The old look, above the target, fading out; it ends the fade when it goes.
class FadeGhost : public QWidget {
 public:
  FadeGhost(QWidget* target, QPixmap before)
      : QWidget(target->parentWidget()), target_(target), before_(std::move(before)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(target->geometry());
    effect_ = new QGraphicsOpacityEffect(target);
    effect_->setOpacity(0);
    target->setGraphicsEffect(effect_);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
      t_ = value.toDouble();
      if (target_) effect_->setOpacity(t_);
      update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { finish(); });
    target->setProperty(kFadeProperty, QVariant::fromValue<QObject*>(this));
    raise();
    show();
  }
  ~FadeGhost() override {
    if (target_) {
      target_->setGraphicsEffect(nullptr);
      target_->setProperty(kFadeProperty, QVariant());
    }
  }

  void start(int ms, const QEasingCurve& curve) {
    animation_->setDuration(ms);
    animation_->setEasingCurve(curve);
    animation_->start();
  }
  void finish() {
    animation_->stop();
    hide();
    deleteLater();
    if (target_) {
      target_->setGraphicsEffect(nullptr);
      target_->setProperty(kFadeProperty, QVariant());
      target_ = nullptr;
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setOpacity(1 - t_);
    painter.drawPixmap(0, 0, before_);
  }

 private:
  QPointer<QWidget> target_;
  QPixmap before_;
  QGraphicsOpacityEffect* effect_ = nullptr;
  QVariantAnimation* animation_ = nullptr;
  double t_ = 0;
};

FadeGhost* runningFade(const QWidget* target) {
  return static_cast<FadeGhost*>(target->property(kFadeProperty).value<QObject*>());
}

}  // namespace

bool voIsCrossFading(const QWidget* target) { return target && runningFade(target); }

void voCrossFade(QWidget* target, int ms, const std::function<void()>& change, const QEasingCurve& curve) {
  if (!target) return;
  if (FadeGhost* running = runningFade(target)) running->finish();
  const int duration = Vo::of(target).motion.duration(ms);
  if (duration <= 0 || !target->isVisible() || !target->parentWidget() || target->size().isEmpty()) {
    change();
    return;
  }
  QPixmap before = target->grab();
  change();
  auto* ghost = new FadeGhost(target, std::move(before));
  ghost->start(duration, curve);
}

}  // namespace quorindal
