#pragma once

#include <QString>

namespace quorindal {

// The page inspector's script, evaluated in a page's own world when its global is missing.
const QString& inspectorScript();

// Evaluates to "yes" when the current document already holds the script.
inline constexpr const char* kInspectorPresenceTest = "typeof window.__qInspector === 'object' ? 'yes' : 'no'";

}  // namespace quorindal
