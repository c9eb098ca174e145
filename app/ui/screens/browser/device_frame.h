#pragma once

// The responsive preview's frame: its child laid out at exactly the preview size, never scaled,
// centred when it fits with 8 pixels to spare on each side, else scrolled with 8 pixel margins.

#include <QSizeF>
#include <QWidget>

class QScrollArea;

namespace quorindal {

class DeviceFrame : public QWidget {
  Q_OBJECT

 public:
  explicit DeviceFrame(QWidget* parent = nullptr);

  void setPreviewSize(QSizeF size);
  // Puts `child` in the box (it leaves its former parent); take() gives it back.
  void hold(QWidget* child);
  QWidget* take();

  QWidget* box() const { return box_; }
  QScrollArea* scroller() const { return scroll_; }
  bool scrolls() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  QSizeF size_{390, 844};
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* box_ = nullptr;
  QWidget* child_ = nullptr;
};

}  // namespace quorindal
