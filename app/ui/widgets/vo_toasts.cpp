#include "ui/widgets/vo_toasts.h"

#include "ui/theme/vo.h"
#include "ui/widgets/vo_paint.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>

namespace quorindal {

namespace {

constexpr int kMaxWidth = 520;
constexpr int kToastPadX = 16;
constexpr int kPadY = 10;
constexpr int kBottom = 16;
constexpr int kShadowBlur = 16;
constexpr int kShadowY = 6;

struct Slots {
  QPointer<VoToastView> entry;
  ScheduledCallHandle timer;
  Clock* clock = nullptr;
};

Slots& slots() {
  static Slots s;
  return s;
}

VoTextStyle toastStyle(const Vo& vo) { return vo.type.ui(vo.type.sizeBase()); }

}  // namespace

void VoToasts::show(QWidget* context, const QString& message) {
  if (!context) return;
  QWidget* window = context->window();
  if (!window) return;
  dismiss();
  auto* view = new VoToastView(window, message);
  view->place();
  view->show();
  view->raise();
  slots().entry = view;
  Clock& clock = slots().clock ? *slots().clock : Clock::system();
  slots().timer = clock.schedule(kDuration, [] { dismiss(); });
  // A toast whose window closed first takes its timer with it.
  QObject::connect(view, &QObject::destroyed, [timer = std::weak_ptr<ScheduledCall>(slots().timer)] {
    if (const ScheduledCallHandle pending = timer.lock()) pending->cancel();
  });
}

void VoToasts::dismiss() {
  Slots& s = slots();
  if (s.timer) s.timer->cancel();
  s.timer.reset();
  if (s.entry) {
    VoToastView* view = s.entry;
    s.entry.clear();
    view->hide();
    view->deleteLater();
  }
}

QWidget* VoToasts::current() { return slots().entry; }

void VoToasts::setClock(Clock* clock) { slots().clock = clock; }

VoToastView::VoToastView(QWidget* window, const QString& message) : QWidget(window), message_(message) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(message);
  window->installEventFilter(this);
}

QRect VoToastView::boxRect() const {
  const VoTextStyle style = toastStyle(Vo::of(this));
  const int textMax = std::max(0, std::min(kMaxWidth, width()) - 2 * kToastPadX);
  const int textWidth = std::min(textMax, int(std::ceil(voTextWidth(message_, style))));
  const int textHeight = int(std::ceil(voWrappedHeight(message_, style, textWidth)));
  const int boxWidth = textWidth + 2 * kToastPadX;
  const int boxHeight = textHeight + 2 * kPadY;
  return {(width() - boxWidth) / 2, kShadowBlur / 2, boxWidth, boxHeight};
}

void VoToastView::place() {
  QWidget* window = parentWidget();
  const VoTextStyle style = toastStyle(Vo::of(this));
  const int textMax = std::max(0, std::min(kMaxWidth, window->width()) - 2 * kToastPadX);
  const int textWidth = std::min(textMax, int(std::ceil(voTextWidth(message_, style))));
  const int boxHeight = int(std::ceil(voWrappedHeight(message_, style, textWidth))) + 2 * kPadY;
  // The box's bottom sits 16 pixels above the window's bottom; the view reaches around it
  // far enough to hold the shadow.
  const int top = window->height() - kBottom - boxHeight - kShadowBlur / 2;
  setGeometry(0, top, window->width(), boxHeight + kShadowBlur + kShadowY);
  update();
}

bool VoToastView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void VoToastView::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect box = boxRect();
  // Soft shadow: concentric rounded boxes fading out to the blur radius.
  const double opacity = vo.colors.isDark() ? 0.35 : 0.12;
  for (int i = kShadowBlur; i > 0; i -= 2) {
    QColor shade(Qt::black);
    shade.setAlphaF(float(opacity * (1.0 - double(i) / kShadowBlur) * 0.25));
    QPainterPath path;
    path.addRoundedRect(QRectF(box.translated(0, kShadowY)).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                        VoRadius::surface + i / 2.0, VoRadius::surface + i / 2.0);
    painter.fillPath(path, shade);
  }
  voDrawBox(painter, QRectF(box), VoRadius::surface, vo.colors.raised, vo.colors.line, 1);
  voDrawWrapped(&painter, QRectF(box).adjusted(kToastPadX, kPadY, -kToastPadX, -kPadY), message_, toastStyle(vo));
}

}  // namespace quorindal
