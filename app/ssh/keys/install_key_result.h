#pragma once

#include <QString>

#include <optional>

namespace quorindal {

enum class InstallKeyOutcome { installed, alreadyPresent, failed };

// "InstallKeyOutcome.installed" …
QString toString(InstallKeyOutcome outcome);
QString nameOf(InstallKeyOutcome outcome);

// The session engine's answer to installing a public key on a host.
struct InstallKeyResult {
  InstallKeyOutcome outcome = InstallKeyOutcome::failed;
  std::optional<QString> detail;

  // "InstallKeyResult(failed, timeout)", "InstallKeyResult(installed)".
  QString toString() const;
  bool operator==(const InstallKeyResult&) const = default;
};

}  // namespace quorindal
