#pragma once

// The hint laid over a drop target while something is dragged onto it: the surface, partly
// see-through, in a rounded ink border `inset` in from the target's edges, with a text in the
// middle. It fades in and out (at once with reduced motion) and lets the mouse through. The
// target keeps it over its whole area.

#include <QWidget>

class QVariantAnimation;

namespace quorindal {

class VoText;

class VoDropHint : public QWidget {
  Q_OBJECT

 public:
  VoDropHint(qreal inset, qreal surfaceAlpha, QWidget* target);

  VoText* text() const { return text_; }
  // 0 while hidden.
  double opacity() const { return opacity_; }
  // Fades in, or out.
  void fadeTo(bool shown);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setOpacity(double opacity);

  qreal inset_;
  qreal surfaceAlpha_;
  double opacity_ = 0;
  VoText* text_;
  QVariantAnimation* fade_;
};

}  // namespace quorindal
