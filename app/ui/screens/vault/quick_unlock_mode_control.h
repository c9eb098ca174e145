#pragma once

// Choosing how the vault opens on this device: the master password only, the device
// authenticator, or the keychain without a prompt. The mode shown is the settings' own.

#include "vault/quick_unlock_info.h"

#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;

namespace quorindal {

class QuickUnlockModeController;
class SettingsController;
class VoText;
template <typename T>
class VoSegmented;

class QuickUnlockModeControl : public QWidget {
  Q_OBJECT

 public:
  explicit QuickUnlockModeControl(QWidget* parent = nullptr);

  QuickUnlockModeController* controller() const { return controller_; }
  VoSegmented<QuickUnlockMode>* segments() const { return segments_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void attach(const std::shared_ptr<SettingsController>& settings);

  std::shared_ptr<SettingsController> settings_;
  QuickUnlockModeController* controller_ = nullptr;
  QBoxLayout* layout_;
  VoSegmented<QuickUnlockMode>* segments_;
  VoText* body_;
  VoText* reasons_;
  std::optional<QuickUnlockInfo> info_;
  QuickUnlockMode mode_ = QuickUnlockMode::off;
};

}  // namespace quorindal
