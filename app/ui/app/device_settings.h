#pragma once

// The choices that belong to this device only and are never synchronised, stored in LocalPrefs.

#include "core/notifier.h"
#include "ui/app/app_settings.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quorindal {

class LocalPrefs;

enum class TerminalInputMode { composition, direct };

// Action id → stored combo text ("" for no shortcut), in the order they were set.
using ShortcutOverrides = QList<std::pair<QString, QString>>;

// "id=combo" pairs joined by ";". Reading drops pieces without "=" or beginning with it.
QString encodeShortcutOverrides(const ShortcutOverrides& overrides);
ShortcutOverrides decodeShortcutOverrides(const QString& text);
QMap<QString, QString> toMap(const ShortcutOverrides& overrides);

// round(size ÷ 0.5) × 0.5, halves away from zero, then kept within 8–28.
double snapFontSize(double size);
// "13" for a whole size, else one decimal with `decimalSeparator` ("13,5").
QString fontSizeNumber(const QString& decimalSeparator, double size);

// The key bar's catalogue and its stored form, owned by the terminal screens.
class KeyBarCodec {
 public:
  virtual ~KeyBarCodec() = default;
  // The ids of the catalogue entries among `ids`, unknown and repeated ones dropped.
  virtual QStringList resolveIds(const QStringList& ids) const = 0;
  virtual QString encodeForStorage(const QStringList& ids) const = 0;
  virtual QStringList decode(const QString& text) const = 0;
};

const QStringList& defaultKeyBarIds();

struct DeviceSettingsChange {
  std::optional<double> terminalFontSize;
  std::optional<TerminalInputMode> inputMode;
  std::optional<QStringList> keyBarKeyIds;
  std::optional<bool> showEditorShortcut;
  std::optional<bool> answerClaude;
  std::optional<bool> remoteAccess;
  std::optional<std::optional<int>> appLockMinutes;
  std::optional<bool> mirrorRemote;
  std::optional<QStringList> autoRunGrantIds;
  std::optional<ShortcutOverrides> shortcutOverrides;
  std::optional<std::optional<QString>> dbCaBundle;
  bool clearFontSize = false;
  bool clearKeyBar = false;
};

struct DeviceSettings {
  std::optional<double> terminalFontSize;  // none uses AppSettings.terminalFontSize
  std::optional<TerminalInputMode> inputMode;
  std::optional<QStringList> keyBarKeyIds;  // none shows the default bar
  bool showEditorShortcut = true;
  bool answerClaude = true;
  bool remoteAccess = true;
  std::optional<int> appLockMinutes;  // none uses the app lock's default
  bool mirrorRemote = true;
  QStringList autoRunGrantIds;  // a set, in the order ids were added
  ShortcutOverrides shortcutOverrides;
  // The PEM bundle database TLS trusts on this computer; none: the system's.
  std::optional<QString> dbCaBundle;
  bool loaded = false;

  DeviceSettings copyWith(const DeviceSettingsChange& change) const;

  friend bool operator==(const DeviceSettings&, const DeviceSettings&) = default;
};

class DeviceSettingsController : public QObject {
  Q_OBJECT

 public:
  // Starts loading at once; every setter waits for that load, and writes all eleven preferences
  // only when its value really changes. `lightHaptic` taps on touch devices (may be empty).
  DeviceSettingsController(LocalPrefs& prefs, const KeyBarCodec& keyBar, const Notifier<AppSettings>& appSettings,
                           std::function<void()> lightHaptic = {}, QObject* parent = nullptr);

  const Notifier<DeviceSettings>& state() const { return state_; }
  const DeviceSettings& settings() const { return state_.value(); }
  // snap(this device's size, or else the synced one); follows both.
  const Notifier<double>& terminalFontSize() const { return terminalFontSize_; }
  double effectiveFontSize() const;

  // True when `size` lay outside 8–28 (the stored size is then the nearest limit).
  QCoro::Task<bool> setFontSize(double size);
  QCoro::Task<void> resetFontSize();
  QCoro::Task<void> zoomIn();
  QCoro::Task<void> zoomOut();
  QCoro::Task<void> setInputMode(TerminalInputMode mode);
  QCoro::Task<void> setKeyBarKeys(QStringList ids);
  QCoro::Task<void> resetKeyBarKeys();
  QCoro::Task<void> setShowEditorShortcut(bool on);
  QCoro::Task<void> setAnswerClaude(bool on);
  QCoro::Task<void> setRemoteAccess(bool on);
  QCoro::Task<void> setMirrorRemote(bool on);
  QCoro::Task<void> setAppLockMinutes(int minutes);
  QCoro::Task<void> setGrantAutoRun(QString grantId, bool on);
  // No combo removes the override; an empty combo text means the action has no shortcut.
  QCoro::Task<void> setShortcut(QString actionId, std::optional<QString> comboText);
  QCoro::Task<void> resetShortcuts();
  // None or blank: back to the system's bundle.
  QCoro::Task<void> setDbCaBundle(std::optional<QString> path);

 Q_SIGNALS:
  void loadFinished();

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> waitLoaded();
  using Edit = std::function<DeviceSettingsChange(const DeviceSettings&)>;
  // Waits for the load, then publishes and writes the whole set when the edit changes anything.
  QCoro::Task<void> edit(Edit edit);
  QCoro::Task<void> apply(DeviceSettingsChange change);
  QCoro::Task<void> zoomBy(double step);
  void refreshFontSize();

  LocalPrefs& prefs_;
  const KeyBarCodec& keyBar_;
  const Notifier<AppSettings>& appSettings_;
  std::function<void()> lightHaptic_;
  Notifier<DeviceSettings> state_;
  Notifier<double> terminalFontSize_;
};

}  // namespace quorindal
