#pragma once

#include <QWidget>

namespace quorindal {

// A keyboard-shortcut chip ("Ctrl K").
class VoKeyHint : public QWidget {
  Q_OBJECT

 public:
  explicit VoKeyHint(const QString& text, QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace quorindal
