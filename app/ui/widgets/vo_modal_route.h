#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

class QVariantAnimation;

namespace quorindal {

// One modal surface inside a window: a barrier over the whole window and a page placed on
// it. While the route is the window's topmost, focus stays in its page: Tab cycles inside, and
// focus that lands behind the barrier (a click, a screen taking it) is brought back. It returns
// to where it was once the route closes.
// It completes once, with a value (pop) or without (dismiss), after its closing transition.
class VoModalRoute : public QWidget {
  Q_OBJECT

 public:
  enum class Transition { fadeScale, slideRight, slideUp, fade };

  struct Options {
    QColor barrier;           // may be fully transparent (menus)
    bool dismissible = true;  // a barrier click or Escape closes the route
    int durationMs = 0;       // 0: no animation
    Transition transition = Transition::fade;
    // Where the page goes, from the window's size and the page's wish for a width.
    std::function<QRect(QSize window, QWidget* page)> place;
  };

  // Covers `window` (a top-level widget); the page becomes a child of the route. Fill the
  // page, then open().
  VoModalRoute(QWidget* window, QWidget* page, Options options);
  // Shows the route, moves the focus into the page and starts the opening transition.
  void open();
  ~VoModalRoute() override;

  // Closes the route with a value / without one. Later calls are ignored.
  void pop(std::any value);
  void dismiss();

  bool isClosing() const { return closing_; }
  // The value the route was popped with; none when dismissed (or still open).
  const std::optional<std::any>& result() const { return result_; }
  QWidget* page() const { return page_; }

  // The open route that holds `widget`, or null.
  static VoModalRoute* of(const QWidget* widget);
  // The open routes of a window, oldest first.
  static QList<VoModalRoute*> openRoutes(const QWidget* window);

  // Re-places the page (after its content changed size).
  void relayout();

 Q_SIGNALS:
  // Emitted once when the route is gone (after the closing transition); deleted right after.
  void closed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void close(std::optional<std::any> value);
  void applyProgress(double t);
  void finish();
  void focusFirst();
  bool isTopmost() const;
  void keepFocus(QWidget* previous, QWidget* now);

  QWidget* window_;
  QWidget* page_;
  Options options_;
  QRect pageRect_;
  double progress_ = 0;
  bool closing_ = false;
  bool finished_ = false;
  std::optional<std::any> result_;
  QPointer<QWidget> previousFocus_;
  QVariantAnimation* animation_ = nullptr;
};

}  // namespace quorindal
