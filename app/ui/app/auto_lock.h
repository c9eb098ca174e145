#pragma once

// The vault's auto-lock on return: when the windows come back after being away (hidden or
// minimised) for at least the synced number of minutes, the vault is locked; then this computer's
// presence beats again where it is shared. The engine's own pause and resume are forwarded by
// the boot (AppBoot).

#include "ui/app/provider_container.h"

#include <QDateTime>
#include <QObject>

#include <optional>

namespace quorindal {

class AutoLockObserver : public QObject {
  Q_OBJECT

 public:
  // Follows the container's window lifecycle for as long as it lives.
  AutoLockObserver(ProviderContainer& container, QObject* parent = nullptr);

  void onPaused();
  void onResumed();

 private:
  ProviderContainer& container_;
  std::optional<QDateTime> pausedAt_;
};

}  // namespace quorindal
