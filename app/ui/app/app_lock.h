#pragma once

// The app lock: a cover over the whole window that asks for local authentication while the vault
// stays unlocked underneath (terminals keep running). It is due at launch when the vault opened
// without the user proving who they are, and on return after this device's delay in the
// background. Without local authentication (a Linux build without PAM) it never shows.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "core/quick_unlock_kind.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class Clock;
class DeviceSettingsController;
class LocalAuthGate;
class VoButton;

struct AppLockState {
  bool locked = true;
  bool obscured = false;   // hidden without asking; nothing on the desktop sets it
  bool prompting = false;  // a prompt is on screen

  friend bool operator==(const AppLockState&, const AppLockState&) = default;
};

class AppLockController : public QObject {
  Q_OBJECT

 public:
  // `lockVault` marks the lock as the user's own and locks the vault.
  AppLockController(LocalAuthGate& gate, const DeviceSettingsController& device, Clock& clock,
                    std::function<QCoro::Task<void>()> lockVault, QObject* parent = nullptr);
  ~AppLockController() override;

  const Notifier<AppLockState>& state() const { return state_; }
  bool resolved() const { return resolved_; }
  bool available() const { return available_; }
  // 5 until resolved; -1 (never) without local authentication; else this device's delay.
  int minutes() const;
  bool enabled() const;
  bool shouldPrompt() const;

  void onBackground();
  void onInactive() {}
  void onForeground();
  QCoro::Task<bool> unlock(QString reason);
  // The user proved who they are elsewhere (the vault's own unlock).
  void proved();
  QCoro::Task<void> useMasterPassword();
  // Completes once the first answer on local authentication is known.
  QCoro::Task<void> ready();

 private:
  QCoro::Task<void> resolve();
  void unlockWhenDisabled();

  LocalAuthGate& gate_;
  const DeviceSettingsController& device_;
  Clock& clock_;
  std::function<QCoro::Task<void>()> lockVault_;
  Notifier<AppLockState> state_;
  bool available_ = false;
  bool resolved_ = false;
  std::optional<QDateTime> backgroundedAt_;
  Lifetime life_;
};

extern const Provider<AppLockController> appLockProvider;

// "Touch ID", "Face ID", "Windows Hello", "fingerprint", else "the device code".
QString quickUnlockKindLabel(const AppLocalizations& texts, QuickUnlockKind kind);

// Holds the application and covers it while the app lock is due; also asks once the vault is
// unlocked, and follows the windows' pause and resume.
class AppLockGate : public QWidget {
  Q_OBJECT

 public:
  AppLockGate(QWidget* content, QWidget* parent);
  ~AppLockGate() override;

  QWidget* cover() const { return cover_; }
  bool coverShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  QCoro::Task<void> promptIfNeeded();
  QCoro::Task<void> unlockNow();
  QCoro::Task<void> useMasterPassword();

  QWidget* content_;
  QWidget* cover_;
  QWidget* coverBody_;
  VoButton* unlock_;
  VoButton* master_;
  QuickUnlockKind kind_ = QuickUnlockKind::deviceCredential;
  Lifetime life_;
};

}  // namespace quorindal
