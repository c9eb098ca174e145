#pragma once

// The terminal's font size in a small box ("12.5 pt", "12,5 pt" in French), shown while the size
// changes (a pinch or the zoom keys) and hidden 700 ms after the last change.

#include <QLabel>
#include <QTimer>

namespace quorindal {

// "12 pt", "12.5 pt"; the decimal separator is "," in French.
QString terminalFontSizeText(double size, bool french);

class TerminalFontSizeIndicator : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kHideMs = 700;

  explicit TerminalFontSizeIndicator(QWidget* parent = nullptr);

  double size() const { return size_; }
  // Shows the indicator until `hideLater` (a pinch in progress keeps it up).
  void hold();
  void hideLater();

 private:
  void showSize(double size);
  void restyle();

  double size_ = 0;
  bool french_ = false;
  bool holding_ = false;
  bool shownOnce_ = false;
  QTimer hideTimer_;
};

}  // namespace quorindal
