#pragma once

// What the main area shows. Readers tell the kinds apart with std::get_if / std::holds_alternative.

#include "core/parc_section.h"

#include <QString>

#include <optional>
#include <variant>

namespace quorindal {

struct SessionTarget {
  QString id;  // terminal session id
  bool operator==(const SessionTarget&) const = default;
};

struct EditorTarget {
  std::optional<QString> id;  // none: the editor without a chosen session
  bool operator==(const EditorTarget&) const = default;
};

struct DataTarget {
  std::optional<QString> id;  // database connection id; none: the connections pane
  bool operator==(const DataTarget&) const = default;
};

struct ParcTarget {
  ParcSection section = ParcSection::hosts;
  bool operator==(const ParcTarget&) const = default;
};

struct VaultTarget {
  bool operator==(const VaultTarget&) const = default;
};

struct SettingsTarget {
  bool operator==(const SettingsTarget&) const = default;
};

struct BrowserTarget {
  bool operator==(const BrowserTarget&) const = default;
};

using WorkspaceTarget =
    std::variant<SessionTarget, EditorTarget, DataTarget, ParcTarget, VaultTarget, SettingsTarget, BrowserTarget>;

// The hosts section the target shows, or `fallback` when it shows something else.
inline ParcSection parcSectionOr(const WorkspaceTarget& target, ParcSection fallback = ParcSection::hosts) {
  const auto* parc = std::get_if<ParcTarget>(&target);
  return parc ? parc->section : fallback;
}

}  // namespace quorindal
