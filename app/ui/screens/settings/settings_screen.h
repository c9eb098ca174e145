#pragma once

// The one page of preferences. Every control shows the stored value and writes a change at
// once through the settings controllers; the page keeps nothing of its own.

#include <QScrollArea>

#include <functional>

namespace quorindal {

class SettingsScreen : public QScrollArea {
  Q_OBJECT

 public:
  explicit SettingsScreen(QWidget* parent = nullptr);

 private:
  void retranslate();

  QWidget* column_;
  // Each re-applies its control's texts in the current language.
  QList<std::function<void()>> texts_;
};

}  // namespace quorindal
