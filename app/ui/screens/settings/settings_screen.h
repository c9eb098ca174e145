#pragma once

// The one page of preferences. Every control shows the stored value and writes a change at
// once through the settings controllers; the page keeps nothing of its own.

#include <QScrollArea>

#include <functional>

namespace quorindal {

class ScrollPlace;

class SettingsScreen : public QScrollArea {
  Q_OBJECT

 public:
  explicit SettingsScreen(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void retranslate();

  QWidget* column_;
  ScrollPlace* place_ = nullptr;  // made once the screen is under the window that keeps the place
  // Each re-applies its control's texts in the current language.
  QList<std::function<void()>> texts_;
};

}  // namespace quorindal
