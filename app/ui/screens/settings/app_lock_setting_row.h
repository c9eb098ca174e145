#pragma once

// The settings row of the app lock: after how long in the background Quorindal asks again who
// the user is. Shown only once the device's local authentication is known to exist.

#include "core/lifetime.h"
#include "core/quick_unlock_kind.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class LocalAuthGate;
class SettingsRow;
class VoText;
template <typename T>
class VoSelect;

class AppLockSettingRow : public QWidget {
  Q_OBJECT

 public:
  explicit AppLockSettingRow(QWidget* parent = nullptr);

  SettingsRow* row() const { return row_; }
  VoSelect<int>* select() const { return select_; }
  VoText* hint() const { return hint_; }
  // The kind of local authentication once known.
  std::optional<QuickUnlockKind> kind() const { return kind_; }
  bool shown() const { return kind_ && *kind_ != QuickUnlockKind::none; }

 private:
  QCoro::Task<void> learnKind(std::shared_ptr<LocalAuthGate> gate);
  void refresh();

  SettingsRow* row_;
  VoSelect<int>* select_;
  VoText* hint_;
  std::optional<QuickUnlockKind> kind_;
  Lifetime life_;
};

}  // namespace quorindal
