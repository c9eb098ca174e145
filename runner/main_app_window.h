#pragma once

// The program's one window. It keeps the frame the user gives it under "QuorindalMainWindow" in
// the preference store, as "x,y,width,height" (Qt's own saved geometry is refused by
// restoreGeometry once the screen changed size); a first start, or a kept frame below the minimum size, opens at
// 1440 × 900 (or the screen's available area where that is smaller), centred. The system's
// title bar stays.

#include <QMainWindow>
#include <QTimer>

namespace quorindal {

class PreferenceStore;

class MainAppWindow : public QMainWindow {
  Q_OBJECT

 public:
  static inline const QString kFrameKey = QStringLiteral("QuorindalMainWindow");

  explicit MainAppWindow(PreferenceStore& store, QWidget* parent = nullptr);
  ~MainAppWindow() override;

  // Writes the frame now (also done a moment after each move or resize).
  void saveFrame();
  // The kept frame, or an empty one when the text is not a frame.
  static QRect parseFrame(const QString& text);

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  PreferenceStore& store_;
  QTimer saveSoon_;
};

}  // namespace quorindal
