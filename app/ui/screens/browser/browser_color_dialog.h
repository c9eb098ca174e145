#pragma once

// The colour dialog of the style views: a swatch and a CSS field over four HSL and alpha
// tracks, each drawn on its own gradient, and twelve presets. Every change goes to `onChanged`
// at once so that the page shows it live; the dialog answers the CSS text saved, or nothing.

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

// A horizontal track over a gradient with a round handle: a slider whose own groove is the
// gradient. Arrows move by a hundredth of the range, Page Up and Down by a tenth.
class BrowserColorTrack : public QWidget {
  Q_OBJECT

 public:
  BrowserColorTrack(double maximum, std::function<void(double)> onMoved, QWidget* parent);
  double value() const { return value_; }
  double maximum() const { return maximum_; }
  // Shown clamped to the range; never reported back.
  void setValue(double value);
  void setStops(QList<QColor> stops);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void moveTo(double value);
  double valueAt(int x) const;

  double maximum_;
  double value_ = 0;
  QList<QColor> stops_;
  std::function<void(double)> onMoved_;
};

QCoro::Task<std::optional<QString>> showColorDialog(QWidget* context, QString initial,
                                                    std::function<void(const QString&)> onChanged);

}  // namespace quorindal
