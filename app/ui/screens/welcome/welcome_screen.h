#pragma once

// The first screen of a device without a vault: the product, its promise, and the ways in.
// Picking one only records the choice; the root then shows the matching screen.

#include <QWidget>

namespace quorindal {

class WelcomeScreen : public QWidget {
  Q_OBJECT

 public:
  explicit WelcomeScreen(QWidget* parent = nullptr);
};

}  // namespace quorindal
