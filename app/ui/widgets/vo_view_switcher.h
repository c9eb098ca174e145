#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace quorindal {

// Cross-fades from the shown view to the next one (160 ms, at once with reduced motion).
// Views leaving, or not yet visible at all, take no pointer; a leaving view gives up the focus,
// while an arriving one keeps what it took on show (a form ready to type in as it fades in).
class VoViewSwitcher : public QWidget {
  Q_OBJECT

 public:
  explicit VoViewSwitcher(QWidget* parent = nullptr);

  // Shows `view` (the switcher takes it); a different view than the current one starts the
  // transition. `slide` adds a small vertical slide to the fade.
  void setView(QWidget* view, bool slide = false);
  // Drops every view at once, without a transition.
  void clear();
  QWidget* current() const { return current_; }
  // Views still on screen, the newest last (on top).
  QList<QWidget*> stack() const;
  bool isInert(QWidget* view) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Layer {
    QPointer<QWidget> view;
    QVariantAnimation* animation;
    bool leaving;
    bool slide;
  };
  void apply(Layer& layer, double t);
  void setInert(QWidget* view, bool inert, bool dropFocus);

  QList<Layer> layers_;
  QPointer<QWidget> current_;
};

}  // namespace quorindal
