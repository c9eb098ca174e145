#pragma once

#include "core/link_state.h"

#include <QWidget>

class QVariantAnimation;

namespace quorindal {

// A session's connection as a thin line under its name: sweeping while connecting,
// marching while reconnecting, a short closing gap on arrival, still otherwise. It
// animates only in those states and otherwise paints once.
class SignalLine : public QWidget {
  Q_OBJECT
 public:
  explicit SignalLine(LinkState state, int thickness = 2, QWidget* parent = nullptr);

  // A new state of the same session's link.
  void setState(LinkState state);
  // The line now shows another session's link: no arrival, only the animation adjusted.
  void rebind(LinkState state);

  // Follows an observable link (value() giving a status with a `state`, a changed() signal), e.g. a
  // Notifier<LinkStatus>; a later call moves the subscription to the new link.
  template <class Observable>
  void follow(Observable* link) {
    QObject::disconnect(follow_);
    rebind(link->value().state);
    follow_ = QObject::connect(link, &Observable::changed, this, [this, link] { setState(link->value().state); });
  }

  LinkState state() const { return state_; }
  bool arriving() const { return arriving_; }
  bool animating() const;
  int animationDuration() const;
  double animationValue() const;

  QSize sizeHint() const override { return {0, thickness_}; }
  QSize minimumSizeHint() const override { return {0, thickness_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool reducedMotion() const;
  void syncTicker(LinkState state);
  void playArrival();
  void endArrival();

  int thickness_;
  LinkState state_;
  bool arriving_ = false;
  bool repeating_ = false;
  bool lastReduced_ = false;
  QVariantAnimation* animation_;
  QMetaObject::Connection follow_;
};

}  // namespace quorindal
