#pragma once

// What the root shows when the vault file exists but cannot be read: why, and the way forward
// (move the file aside, kept whole, and start again; then import an export). Nothing is ever
// made over the damaged file.

#include "core/lifetime.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace quorindal {

class VoButton;
class VoText;

class DamagedVaultView : public QWidget {
  Q_OBJECT

 public:
  explicit DamagedVaultView(QWidget* parent = nullptr);

  // Asks, then moves the file aside; the root then shows the first-run screens.
  QCoro::Task<void> startOver();

 private:
  void showReason();

  std::optional<QString> failure_;
  VoText* reason_;
  VoText* error_;
  VoButton* startOver_;
  Lifetime life_;  // the last member, so that it ends before the others go
};

}  // namespace quorindal
