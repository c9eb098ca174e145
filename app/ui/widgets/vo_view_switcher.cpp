#include "ui/widgets/vo_view_switcher.h"

#include "ui/theme/vo.h"
#include "ui/util/discard_widget.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

namespace quorindal {

VoViewSwitcher::VoViewSwitcher(QWidget* parent) : QWidget(parent) {}

QList<QWidget*> VoViewSwitcher::stack() const {
  QList<QWidget*> views;
  for (const Layer& layer : layers_) {
    if (layer.view) views << layer.view;
  }
  return views;
}

bool VoViewSwitcher::isInert(QWidget* view) const { return view->testAttribute(Qt::WA_TransparentForMouseEvents); }

void VoViewSwitcher::setInert(QWidget* view, bool inert, bool dropFocus) {
  // The attribute hides the whole subtree from the pointer.
  view->setAttribute(Qt::WA_TransparentForMouseEvents, inert);
  QWidget* focus = window()->focusWidget();
  if (inert && dropFocus && focus && view->isAncestorOf(focus)) focus->clearFocus();
}

void VoViewSwitcher::apply(Layer& layer, double t) {
  if (!layer.view) return;
  const bool reduced = Vo::of(this).motion.reduced;
  const int dy = layer.slide && !reduced ? int((1 - t) * 0.008 * height()) : 0;
  layer.view->setGeometry(0, dy, width(), height());
  if (t >= 1) {
    layer.view->setGraphicsEffect(nullptr);
  } else {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer.view->graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(layer.view);
      layer.view->setGraphicsEffect(effect);
    }
    effect->setOpacity(t);
  }
  setInert(layer.view, layer.leaving || t == 0, layer.leaving);
}

void VoViewSwitcher::setView(QWidget* view, bool slide) {
  if (view == current_) return;
  const int duration = Vo::of(this).motion.duration(160);
  for (Layer& layer : layers_) {
    if (layer.leaving || !layer.view) continue;
    layer.leaving = true;
    if (duration == 0) {
      layer.view->hide();  // gone from the next paint, not only once the deletion comes
      layer.view->deleteLater();
      layer.view.clear();
      continue;
    }
    const double from = layer.animation->currentValue().isValid() ? layer.animation->currentValue().toDouble() : 1.0;
    layer.animation->stop();
    layer.animation->setStartValue(from);
    layer.animation->setEndValue(0.0);
    layer.animation->setDuration(int(duration * from));
    QPointer<QWidget> leaving = layer.view;
    connect(layer.animation, &QVariantAnimation::finished, this, [this, leaving] {
      if (leaving) leaving->deleteLater();
      layers_.removeIf([&](const Layer& l) { return l.view == leaving || !l.view; });
    });
    setInert(layer.view, true, true);
    layer.animation->start();
  }
  layers_.removeIf([](const Layer& l) { return !l.view; });
  view->setParent(this);
  view->show();
  view->raise();
  current_ = view;
  auto* animation = new QVariantAnimation(view);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  layers_.append(Layer{view, animation, false, slide});
  const int index = int(layers_.size()) - 1;
  QPointer<QWidget> guard = view;
  connect(animation, &QVariantAnimation::valueChanged, this, [this, guard](const QVariant& v) {
    for (Layer& layer : layers_) {
      if (layer.view == guard) apply(layer, v.toDouble());
    }
  });
  if (duration == 0) {
    apply(layers_[index], 1.0);
    return;
  }
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(duration);
  apply(layers_[index], 0.0);
  animation->start();
}

void VoViewSwitcher::clear() {
  for (Layer& layer : layers_) {
    if (!layer.view) continue;  // its animation went with it
    layer.animation->stop();
    discardWidget(layer.view);
  }
  layers_.clear();
  current_.clear();
}

void VoViewSwitcher::resizeEvent(QResizeEvent*) {
  for (Layer& layer : layers_) {
    if (layer.view) layer.view->setGeometry(0, 0, width(), height());
  }
}

}  // namespace quorindal
