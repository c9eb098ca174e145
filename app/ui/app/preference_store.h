#pragma once

// The per-user preference store of this device: typed values (texts, booleans, numbers) under
// flat keys. LocalPrefs, the desktop window keys and the platform flags all live here.

#include <QString>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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

// The real store: a JSON file, so a boolean read back after a restart is still a boolean and a
// text is still a text. The values in memory are the truth: a change is seen at once by every
// reader in this process, and the file follows on a worker thread of the store's own, so the UI
// thread never waits on the disk. Writes run one at a time in order, each of the newest values
// (changes made while one runs give one more write, never an older state after a newer). Stores
// opened on the same file in one process share their values.
class SettingsPreferenceStore final : public PreferenceStore {
 public:
  // Writes `bytes` over `path` or throws; runs on the worker thread.
  using FileWriter = std::function<void(const QString& path, const QByteArray& bytes)>;
  // How long quitting waits for the last write.
  static constexpr std::chrono::milliseconds kQuitWait{5000};

  // "preferences.json" in the support folder.
  SettingsPreferenceStore();
  explicit SettingsPreferenceStore(const QString& filePath);
  // A store of its own over `filePath`, written by `writer` (tests watch or hold the writes).
  SettingsPreferenceStore(const QString& filePath, FileWriter writer);
  // Waits for the last write, at most kQuitWait.
  ~SettingsPreferenceStore() override;

  // <data location>/quorindal/preferences.json.
  static QString defaultPath();

  bool readable() const override;
  std::optional<QVariant> value(const QString& key) const override;
  // The value is kept (and read back) at once and written soon after. False when the store
  // could not be read, or when the last write that ended failed: the value stays and the next
  // write that works holds it.
  bool setValue(const QString& key, const QVariant& value) override;
  bool remove(const QString& key) override;

  // Waits at most `limit` for the writes asked for so far. True when they all ended and the last
  // one landed. Runs by itself when the application quits.
  bool finishWrites(std::chrono::milliseconds limit = kQuitWait);

  struct State;

 private:
  bool changed();
  bool unchanged();

  std::shared_ptr<State> state_;
};

}  // namespace quorindal
