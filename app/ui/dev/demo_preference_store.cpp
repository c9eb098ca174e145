/*
 * Layers in-memory writes and removals over the device's preferences: each write or removal clears
 * the key's opposite record, and a key with neither falls through to the device store.
 */
#include "ui/dev/demo_preference_store.h"

namespace quorindal::demo {

std::optional<QVariant> DemoPreferenceStore::value(const QString& key) const {
  if (removed_.contains(key)) return std::nullopt;
  const auto found = written_.constFind(key);
  if (found != written_.cend()) return *found;
  return device_->value(key);
}

bool DemoPreferenceStore::setValue(const QString& key, const QVariant& value) {
  removed_.remove(key);
  written_.insert(key, value);
  return true;
}

bool DemoPreferenceStore::remove(const QString& key) {
  written_.remove(key);
  removed_.insert(key);
  return true;
}

}  // namespace quorindal::demo
