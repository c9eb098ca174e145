#pragma once

#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/links/presence_confirmer.h"

#include <QDateTime>
#include <QHash>

#include <chrono>

namespace quorindal {

// Remembers, per device, when presence was last confirmed or used; within the window a dial
// asks nobody and starts the window again. Memory only: empty at every start.
class PresenceMemory final : public PresenceConfirmer {
 public:
  PresenceMemory(Clock& clock, std::chrono::seconds window = std::chrono::minutes(15))
      : clock_(clock), window_(window) {}

  QCoro::Task<bool> confirmRemoteTerminal(QString deviceId, QString deviceName) override;
  void refresh() override;
  void forget() override { seen_.clear(); }
  void setConfirmation(Confirmation confirmation) override { confirmation_ = std::move(confirmation); }

 private:
  Clock& clock_;
  std::chrono::seconds window_;
  Confirmation confirmation_;
  QHash<QString, QDateTime> seen_;
  Lifetime life_;
};

}  // namespace quorindal
