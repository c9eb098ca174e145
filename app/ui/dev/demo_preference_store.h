#pragma once

// The preference store of a demo run: reads this device's values, keeps every write and removal
// in memory, so remembered sessions, notices and history of the demo never reach the real
// application's preferences.

#include "ui/app/preference_store.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace quorindal::demo {

class DemoPreferenceStore final : public PreferenceStore {
 public:
  explicit DemoPreferenceStore(std::shared_ptr<PreferenceStore> device) : device_(std::move(device)) {}

  bool readable() const override { return device_->readable(); }
  std::optional<QVariant> value(const QString& key) const override;
  bool setValue(const QString& key, const QVariant& value) override;
  bool remove(const QString& key) override;

 private:
  std::shared_ptr<PreferenceStore> device_;
  QHash<QString, QVariant> written_;
  QSet<QString> removed_;
};

}  // namespace quorindal::demo
