#pragma once

// The per-user preference store of this device: typed values (texts, booleans, numbers) under
// flat keys. LocalPrefs, the desktop window keys and the platform flags all live here.

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace quorindal {

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // False when the store could not be opened or read; callers then take their defaults.
  virtual bool readable() const = 0;
  // None when the key holds nothing.
  virtual std::optional<QVariant> value(const QString& key) const = 0;
  // False when the value could not be made to last.
  virtual bool setValue(const QString& key, const QVariant& value) = 0;
  virtual bool remove(const QString& key) = 0;

  std::optional<bool> boolValue(const QString& key) const;
};

// The real store: QSettings over a JSON file, so a boolean read back after a restart is still a
// boolean and a text is still a text.
class SettingsPreferenceStore final : public PreferenceStore {
 public:
  // "preferences.json" in the support folder.
  SettingsPreferenceStore();
  explicit SettingsPreferenceStore(const QString& filePath);
  ~SettingsPreferenceStore() override;

  // <data location>/quorindal/preferences.json.
  static QString defaultPath();

  bool readable() const override;
  std::optional<QVariant> value(const QString& key) const override;
  bool setValue(const QString& key, const QVariant& value) override;
  bool remove(const QString& key) override;

 private:
  bool commit();
  void reopenAfterFailure();

  QString path_;
  std::unique_ptr<QSettings> settings_;
  bool failed_ = false;  // the last write failed
};

}  // namespace quorindal
