#include "ui/screens/session/connect_progress_panel.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_colors.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/vo_text.h"

#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorindal {

// The stage's dot: it breathes while a connection is under way, and stands still and full when
// no path answered or motion is reduced.
class PulseDot : public QWidget {
 public:
  PulseDot() {
    setFixedSize(14, 14);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(1100);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      value_ = v.toDouble();
      update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
      // Forward then backward, without end.
      animation_->setDirection(animation_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                      : QAbstractAnimation::Forward);
      animation_->start();
    });
  }

  void setActive(bool active) {
    active_ = active;
    const bool moving = active_ && !Vo::of(this).motion.reduced;
    if (moving && animation_->state() != QAbstractAnimation::Running) animation_->start();
    if (!moving) {
      animation_->stop();
      value_ = 1;
    }
    update();
  }
  bool isMoving() const { return animation_->state() == QAbstractAnimation::Running; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    const double t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(value_);
    const double diameter = 6 + 4 * t;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(voWithAlpha(active_ ? vo.colors.accent : vo.colors.warning, 0.35 + 0.65 * t));
    painter.drawEllipse(QPointF(7, 7), diameter / 2, diameter / 2);
  }

 private:
  QVariantAnimation* animation_;
  double value_ = 1;
  bool active_ = true;
};

namespace {

// The figure of a probe's or step's state; a row whose state changed fades from the old figure
// to the new one.
class StateIcon : public QWidget {
 public:
  static constexpr int kFadeMs = 160;

  // `motion` is the panel's: the icon is not under it yet.
  StateIcon(PathProbeState state, int size, std::optional<PathProbeState> from, const VoMotion& motion)
      : state_(state), size_(size) {
    setFixedSize(size + 2, size + 2);
    setObjectName(QStringLiteral("connect-state-icon"));
    if (state_ == PathProbeState::trying && !motion.reduced) {
      auto* timer = new QTimer(this);
      timer->setInterval(50);
      connect(timer, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
      });
      timer->start();
    }
    const int fade = motion.duration(kFadeMs);
    if (from && *from != state && fade > 0) {
      from_ = from;
      auto* animation = new QVariantAnimation(this);
      animation->setStartValue(0.0);
      animation->setEndValue(1.0);
      animation->setDuration(fade);
      connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
      });
      connect(animation, &QVariantAnimation::finished, this, [this] {
        from_.reset();
        setProperty("fading", false);
        update();
      });
      t_ = 0;
      setProperty("fading", true);
      animation->start();
    }
  }
  PathProbeState state() const { return state_; }
  bool isFading() const { return from_.has_value(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (from_) {
      painter.setOpacity(1 - t_);
      paintState(painter, *from_);
      painter.setOpacity(t_);
    }
    paintState(painter, state_);
  }

 private:
  void paintState(QPainter& painter, PathProbeState state) {
    const Vo vo = Vo::of(this);
    const QRectF box(1 + 0.75, 1 + 0.75, size_ - 1.5, size_ - 1.5);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    auto stroke = [&](const QColor& color, double width = 1.2) {
      painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(Qt::NoBrush);
    };
    switch (state) {
      case PathProbeState::waiting:
        stroke(vo.colors.inkMuted);
        painter.drawEllipse(box);
        break;
      case PathProbeState::trying:
        if (vo.motion.reduced) {
          painter.setPen(Qt::NoPen);
          painter.setBrush(vo.colors.accent);
          for (int i = -1; i <= 1; ++i) painter.drawEllipse(QPointF(c.x() + i * r * 0.6, c.y()), 1.1, 1.1);
        } else {
          stroke(vo.colors.accent, 1.6);
          const QRectF arc = box.adjusted(1, 1, -1, -1);
          painter.drawArc(arc, -angle_ * 16, 270 * 16);
        }
        break;
      case PathProbeState::reached: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(vo.colors.success);
        painter.drawEllipse(box);
        QPainterPath check;
        check.moveTo(c.x() - r * 0.45, c.y());
        check.lineTo(c.x() - r * 0.1, c.y() + r * 0.35);
        check.lineTo(c.x() + r * 0.45, c.y() - r * 0.35);
        stroke(vo.colors.surface, 1.4);
        painter.drawPath(check);
        break;
      }
      case PathProbeState::failed:
        stroke(vo.colors.danger);
        painter.drawEllipse(box);
        painter.drawLine(QPointF(c.x() - r * 0.4, c.y() - r * 0.4), QPointF(c.x() + r * 0.4, c.y() + r * 0.4));
        painter.drawLine(QPointF(c.x() + r * 0.4, c.y() - r * 0.4), QPointF(c.x() - r * 0.4, c.y() + r * 0.4));
        break;
      case PathProbeState::skipped:
        stroke(vo.colors.inkMuted);
        painter.drawEllipse(box);
        painter.drawLine(QPointF(c.x() - r * 0.45, c.y()), QPointF(c.x() + r * 0.45, c.y()));
        break;
    }
  }

  PathProbeState state_;
  std::optional<PathProbeState> from_;
  int size_;
  int angle_ = 0;
  double t_ = 1;
};

// The name and the address on one line, cut with an ellipsis.
class ProbeLabel : public QWidget {
 public:
  ProbeLabel(QString name, std::optional<QString> address, bool muted)
      : name_(std::move(name)), address_(std::move(address)), muted_(muted) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const Vo vo = Vo::of(this);
    return {0, QFontMetrics(nameStyle(vo).font()).height()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Vo vo = Vo::of(this);
    QPainter painter(this);
    const VoTextStyle name = nameStyle(vo);
    const VoTextStyle mono = vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted);
    const QFontMetrics nameMetrics(name.font());
    const QString shownName = nameMetrics.elidedText(name_, Qt::ElideRight, width());
    painter.setFont(name.font());
    painter.setPen(name.color);
    painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, shownName);
    if (!address_ || shownName != name_) return;
    const int x = nameMetrics.horizontalAdvance(name_ + QStringLiteral("  "));
    painter.setFont(mono.font());
    painter.setPen(mono.color);
    painter.drawText(QRect(x, 0, std::max(0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(mono.font()).elidedText(*address_, Qt::ElideRight, std::max(0, width() - x)));
  }

 private:
  VoTextStyle nameStyle(const Vo& vo) const { return muted_ ? vo.type.smallMuted() : vo.type.ui(vo.type.sizeSm()); }
  QString name_;
  std::optional<QString> address_;
  bool muted_;
};

}  // namespace

ConnectProgressPanel::ConnectProgressPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("connect-progress"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 46));  // black at 0.18
  shadow->setOffset(0, 6);
  shadow->setBlurRadius(18);
  setGraphicsEffect(shadow);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  dot_ = new PulseDot;
  headline_ = new VoText({}, [](const Vo& vo) { return vo.type.smallStrong(); });
  head->addWidget(dot_);
  head->addWidget(headline_, 1);
  column->addLayout(head);
  column->addSpacing(12);
  rows_ = new QWidget;
  rowsLayout_ = new QVBoxLayout(rows_);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(0);
  column->addWidget(rows_);
  followLanguage(this, [this](const AppLocalizations&) { rebuild(); });
  rebuild();
}

void ConnectProgressPanel::setProgress(const ConnectProgress& progress) {
  progress_ = progress;
  rebuild();
}

void ConnectProgressPanel::setConnecting(bool connecting) {
  connecting_ = connecting;
  setVisible(connecting_ && !content_.empty);
}

QSize ConnectProgressPanel::sizeHint() const {
  if (content_.empty) return {0, 0};
  return {kMaxWidth, layout()->sizeHint().height()};
}

void ConnectProgressPanel::rebuild() {
  content_ = connectProgressContent(AppLocalizations::inEffect(this), progress_);
  setVisible(connecting_ && !content_.empty);
  if (content_.empty) {
    shownStage_.reset();
    return;
  }
  const auto showHeadline = [this] {
    headline_->setText(content_.headline);
    headline_->setObjectName(QStringLiteral("connect-stage-") + connectStageName(progress_.stage));
  };
  if (shownStage_ && *shownStage_ != progress_.stage)
    voCrossFade(headline_, kHeadlineFadeMs, showHeadline);
  else
    showHeadline();
  shownStage_ = progress_.stage;
  dot_->setActive(content_.active);
  // The rows are few and change as a whole with each stage; each figure fades from the state
  // its row showed before.
  QHash<QString, PathProbeState> before;
  for (QWidget* old : rows_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* icon = old->findChild<StateIcon*>()) before.insert(old->objectName(), icon->state());
    discardWidget(old);
  }
  const VoMotion motion = Vo::of(this).motion;
  const auto previous = [&before](const QString& key) -> std::optional<PathProbeState> {
    const auto it = before.constFind(key);
    return it == before.constEnd() ? std::nullopt : std::optional<PathProbeState>(*it);
  };
  for (const ConnectProbeRow& probe : content_.probes) {
    auto* row = new QWidget;
    row->setObjectName(probe.key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    line->addWidget(new StateIcon(probe.state, 14, previous(probe.key), motion));
    line->addWidget(new ProbeLabel(probe.name, probe.address, probe.state == PathProbeState::skipped), 1);
    auto* status = new VoText(probe.status, [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
    status->setObjectName(QStringLiteral("connect-probe-status"));
    status->setAlignment(Qt::AlignRight);
    line->addWidget(status);
    rowsLayout_->addWidget(row);
    if (probe.detail) {
      auto* detail = voWrapping(
          new VoText(*probe.detail, [](const Vo& vo) { return vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted); }),
          2);
      detail->setObjectName(QStringLiteral("connect-probe-detail"));
      detail->setContentsMargins(24, 0, 0, 4);
      rowsLayout_->addWidget(detail);
    }
  }
  if (!content_.steps.isEmpty()) {
    auto* divider = new QWidget;
    divider->setFixedHeight(17);
    divider->setObjectName(QStringLiteral("connect-divider"));
    rowsLayout_->addWidget(divider);
    for (const ConnectStepRow& step : content_.steps) {
      auto* row = new QWidget;
      row->setObjectName(QStringLiteral("connect-step-") + connectStageName(step.stage));
      const std::optional<PathProbeState> stepBefore = previous(row->objectName());
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 2, 0, 2);
      line->setSpacing(8);
      line->addWidget(new StateIcon(step.state, 12, stepBefore, motion));
      const bool waiting = step.state == PathProbeState::waiting;
      line->addWidget(
          new VoText(step.label, [waiting](const Vo& vo) { return waiting ? vo.type.smallMuted() : vo.type.small(); }),
          1);
      rowsLayout_->addWidget(row);
    }
  }
  updateGeometry();
  update();
}

void ConnectProgressPanel::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(vo.colors.line, 1));
  painter.setBrush(vo.colors.raised);
  painter.drawRoundedRect(card, 10, 10);
  // The divider above the steps, in the line colour.
  if (QWidget* divider = rows_->findChild<QWidget*>(QStringLiteral("connect-divider"))) {
    const QRect r = divider->geometry().translated(rows_->pos());
    painter.fillRect(QRect(r.left(), r.center().y(), r.width(), 1), vo.colors.line);
  }
}

}  // namespace quorindal
