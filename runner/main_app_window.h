#pragma once

// The program's one window. It keeps the frame the user gives it under "QuorindalMainWindow" in
// the preference store; a first start, or a kept frame below the minimum size, opens at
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

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  PreferenceStore& store_;
  QTimer saveSoon_;
};

}  // namespace quorindal
