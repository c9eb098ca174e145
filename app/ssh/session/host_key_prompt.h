#pragma once

#include "core/timestamp.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

// What the user is shown about a host key that no pin covers or that differs from the pin.
struct HostKeyPrompt {
  QString address;  // of the access path being connected
  int port = 22;
  QString keyType;
  QString fingerprint;
  std::optional<QString> previousFingerprint;  // none for a key no pin covers
  std::optional<Timestamp> previousFirstSeenAt;

  bool isNewKey() const { return !previousFingerprint.has_value(); }
  bool operator==(const HostKeyPrompt&) const = default;
};

// Answers whether to trust the key of a prompt. A decider that cannot ask (its screen is gone,
// the prompt was dismissed) answers no.
using HostKeyDecider = std::function<QCoro::Task<bool>(HostKeyPrompt prompt)>;

// The decider in place until the screens install theirs: it refuses every new or changed key.
HostKeyDecider refusingHostKeyDecider();

}  // namespace quorindal
