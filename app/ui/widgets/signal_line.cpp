#include "ui/widgets/signal_line.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/signal_line_painter.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorindal {

namespace {
constexpr int kSweepMs = 1200;
constexpr int kMarchMs = 900;
constexpr int kArrivalMs = 240;
}  // namespace

SignalLine::SignalLine(LinkState state, int thickness, QWidget* parent)
    : QWidget(parent), thickness_(thickness), state_(state), animation_(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(thickness);
  setAttribute(Qt::WA_TranslucentBackground);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(kSweepMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    if (arriving_) endArrival();
  });
  lastReduced_ = reducedMotion();
  voWatch(this, [this] {
    if (reducedMotion() != lastReduced_) {
      lastReduced_ = reducedMotion();
      syncTicker(state_);
    }
  });
  syncTicker(state_);
}

bool SignalLine::reducedMotion() const { return Vo::of(this).motion.reduced; }

bool SignalLine::animating() const { return animation_->state() == QAbstractAnimation::Running; }
int SignalLine::animationDuration() const { return animation_->duration(); }
double SignalLine::animationValue() const { return animation_->currentValue().toDouble(); }

void SignalLine::setState(LinkState next) {
  const LinkState previous = state_;
  state_ = next;
  const bool fromWaiting =
      previous == LinkState::reconnecting || previous == LinkState::offline || previous == LinkState::connecting;
  if (next == LinkState::connected && fromWaiting && !reducedMotion()) {
    playArrival();
  } else {
    arriving_ = false;
    syncTicker(next);
  }
  update();
}

void SignalLine::rebind(LinkState state) {
  state_ = state;
  syncTicker(state_);
  update();
}

void SignalLine::playArrival() {
  // Stopping an endless run reports it finished; the arrival starts after that.
  animation_->stop();
  arriving_ = true;
  repeating_ = false;
  animation_->setLoopCount(1);
  animation_->setDuration(kArrivalMs);
  animation_->setCurrentTime(0);
  animation_->start();
}

void SignalLine::endArrival() {
  arriving_ = false;
  update();
}

void SignalLine::syncTicker(LinkState state) {
  if (arriving_) return;
  const bool moving = state == LinkState::connecting || state == LinkState::reconnecting;
  if (!reducedMotion() && moving) {
    animation_->setDuration(state == LinkState::connecting ? kSweepMs : kMarchMs);
    // A run left over from an arrival is not a repetition: restart as one.
    if (!(animating() && repeating_)) {
      animation_->stop();
      animation_->setLoopCount(-1);
      animation_->setCurrentTime(0);
      animation_->start();
      repeating_ = true;
    }
    return;
  }
  animation_->stop();
  repeating_ = false;
  animation_->setLoopCount(1);
  animation_->setCurrentTime(0);
}

void SignalLine::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  const bool live = animating() || arriving_;
  const double t = live ? animationValue() : 0.0;
  const auto strokes = signalLineStrokes(state_, t, arriving_, vo.motion.reduced, width(), height());
  if (strokes.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const auto& stroke : strokes) {
    QColor color;
    switch (stroke.tone) {
      case SignalTone::muted:
        color = vo.colors.inkMuted;
        break;
      case SignalTone::success:
        color = vo.colors.success;
        break;
      case SignalTone::warning:
        color = vo.colors.warning;
        break;
      case SignalTone::danger:
        color = vo.colors.danger;
        break;
    }
    painter.setPen(QPen(color, thickness_, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(stroke.line);
  }
}

}  // namespace quorindal
