#pragma once

// The unlock form of a locked vault (the full page of the root, and embedded in the vault page):
// the master password, the quick way the device offers, and the way to recovery. It never
// navigates: an unlock changes the vault's status, and whoever shows it reacts.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "vault/quick_unlock_info.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace quorindal {

class UnlockController;
class VaultRepository;
class VoButton;
class VoLinkButton;
class VoText;
class VoTextField;

class VaultUnlockView : public QWidget {
  Q_OBJECT

 public:
  // `compact`: without the product header (embedded).
  explicit VaultUnlockView(bool compact, QWidget* parent = nullptr);
  ~VaultUnlockView() override;

  UnlockController* controller() const { return controller_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void submit();
  void openRecovery();

  std::shared_ptr<VaultRepository> vault_;
  std::shared_ptr<Notifier<bool>> lockedByUser_;
  UnlockController* controller_ = nullptr;
  std::optional<QuickUnlockInfo> info_;
  bool sessionsOpen_ = false;
  bool hasRecovery_ = false;

  QWidget* opening_ = nullptr;
  QWidget* form_ = nullptr;
  VoText* intro_ = nullptr;
  VoTextField* password_ = nullptr;
  VoButton* unlock_ = nullptr;
  VoButton* quick_ = nullptr;
  VoLinkButton* lost_ = nullptr;
  Lifetime life_;  // the last member, so that it ends before the others go
};

// The full page the root shows while the vault is locked and no terminal is open.
class VaultUnlockScreen : public QWidget {
  Q_OBJECT

 public:
  explicit VaultUnlockScreen(QWidget* parent = nullptr);
  VaultUnlockView* view() const { return view_; }

 private:
  VaultUnlockView* view_;
};

}  // namespace quorindal
