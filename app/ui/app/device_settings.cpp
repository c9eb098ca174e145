#include "ui/app/device_settings.h"

#include "ui/app/local_prefs.h"

#include <QCoroSignal>

#include <algorithm>
#include <cmath>

namespace quorindal {
namespace {

const QString kFontSize = QStringLiteral("terminalFontSizeLocal");
const QString kInputMode = QStringLiteral("terminalInputMode");
const QString kKeyBar = QStringLiteral("keyBarKeys");
const QString kEditorShortcut = QStringLiteral("showEditorShortcut");
const QString kAnswerClaude = QStringLiteral("answerClaude");
const QString kRemoteAccess = QStringLiteral("remoteAccess");
const QString kAppLock = QStringLiteral("appLockMinutes");
const QString kMirrorRemote = QStringLiteral("mirrorRemote");
const QString kGrants = QStringLiteral("mcpAutoRunGrants");
const QString kShortcuts = QStringLiteral("shortcuts");
const QString kDbCaBundle = QStringLiteral("dbCaBundle");

QString onFlag(bool on) { return on ? QString() : QStringLiteral("off"); }

QString inputModeName(TerminalInputMode mode) {
  return mode == TerminalInputMode::direct ? QStringLiteral("direct") : QStringLiteral("composition");
}

std::optional<TerminalInputMode> inputModeOf(const QString& name) {
  if (name == QLatin1String("composition")) return TerminalInputMode::composition;
  if (name == QLatin1String("direct")) return TerminalInputMode::direct;
  return std::nullopt;
}

DeviceSettings fromPrefs(const QMap<QString, QString>& p, const KeyBarCodec& keyBar) {
  DeviceSettings s;
  bool ok = false;
  if (const double size = p.value(kFontSize).toDouble(&ok); ok && std::isfinite(size)) {
    s.terminalFontSize = snapFontSize(size);
  }
  s.inputMode = inputModeOf(p.value(kInputMode));
  if (const QString bar = p.value(kKeyBar); !bar.isEmpty()) {
    const QStringList ids = keyBar.decode(bar);
    if (ids != defaultKeyBarIds()) s.keyBarKeyIds = ids;
  }
  s.showEditorShortcut = p.value(kEditorShortcut) != QLatin1String("off");
  s.answerClaude = p.value(kAnswerClaude) != QLatin1String("off");
  s.remoteAccess = p.value(kRemoteAccess) != QLatin1String("off");
  if (const int minutes = p.value(kAppLock).toInt(&ok); ok) s.appLockMinutes = minutes;
  s.mirrorRemote = p.value(kMirrorRemote) != QLatin1String("off");
  for (const QString& id : p.value(kGrants).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    if (!s.autoRunGrantIds.contains(id)) s.autoRunGrantIds << id;
  }
  s.shortcutOverrides = decodeShortcutOverrides(p.value(kShortcuts));
  if (const QString ca = p.value(kDbCaBundle); !ca.isEmpty()) s.dbCaBundle = ca;
  s.loaded = true;
  return s;
}

PrefEntries toPrefs(const DeviceSettings& s, const KeyBarCodec& keyBar) {
  return {
      {kFontSize, s.terminalFontSize ? QString::number(*s.terminalFontSize, 'f', 1) : QString()},
      {kInputMode, s.inputMode ? inputModeName(*s.inputMode) : QString()},
      {kKeyBar, s.keyBarKeyIds ? keyBar.encodeForStorage(*s.keyBarKeyIds) : QString()},
      {kEditorShortcut, onFlag(s.showEditorShortcut)},
      {kAnswerClaude, onFlag(s.answerClaude)},
      {kRemoteAccess, onFlag(s.remoteAccess)},
      {kAppLock, s.appLockMinutes ? QString::number(*s.appLockMinutes) : QString()},
      {kMirrorRemote, onFlag(s.mirrorRemote)},
      {kGrants, s.autoRunGrantIds.join(QLatin1Char(','))},
      {kShortcuts, encodeShortcutOverrides(s.shortcutOverrides)},
      {kDbCaBundle, s.dbCaBundle.value_or(QString())},
  };
}

}  // namespace

QString encodeShortcutOverrides(const ShortcutOverrides& overrides) {
  QStringList pieces;
  for (const auto& [id, combo] : overrides) pieces << id + QLatin1Char('=') + combo;
  return pieces.join(QLatin1Char(';'));
}

ShortcutOverrides decodeShortcutOverrides(const QString& text) {
  ShortcutOverrides overrides;
  for (const QString& piece : text.split(QLatin1Char(';'))) {
    const qsizetype equals = piece.indexOf(QLatin1Char('='));
    if (equals < 1) continue;
    const QString id = piece.left(equals);
    const QString combo = piece.mid(equals + 1);
    const auto same = std::find_if(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == id; });
    if (same != overrides.end()) {
      same->second = combo;
    } else {
      overrides.append({id, combo});
    }
  }
  return overrides;
}

QMap<QString, QString> toMap(const ShortcutOverrides& overrides) {
  QMap<QString, QString> map;
  for (const auto& [id, combo] : overrides) map.insert(id, combo);
  return map;
}

double snapFontSize(double size) { return std::clamp(std::round(size / 0.5) * 0.5, 8.0, 28.0); }

QString fontSizeNumber(const QString& decimalSeparator, double size) {
  const double snapped = snapFontSize(size);
  if (snapped == std::floor(snapped)) return QString::number(static_cast<int>(snapped));
  return QString::number(snapped, 'f', 1).replace(QLatin1Char('.'), decimalSeparator);
}

const QStringList& defaultKeyBarIds() {
  static const QStringList kIds{"esc",  "tab",   "enter", "ctrl",  "alt",   "left", "up",
                                "down", "right", "pipe",  "slash", "tilde", "minus"};
  return kIds;
}

DeviceSettings DeviceSettings::copyWith(const DeviceSettingsChange& c) const {
  DeviceSettings s = *this;
  if (c.clearFontSize) {
    s.terminalFontSize.reset();
  } else if (c.terminalFontSize) {
    s.terminalFontSize = c.terminalFontSize;
  }
  if (c.inputMode) s.inputMode = c.inputMode;
  if (c.clearKeyBar) {
    s.keyBarKeyIds.reset();
  } else if (c.keyBarKeyIds) {
    s.keyBarKeyIds = c.keyBarKeyIds;
  }
  if (c.showEditorShortcut) s.showEditorShortcut = *c.showEditorShortcut;
  if (c.answerClaude) s.answerClaude = *c.answerClaude;
  if (c.remoteAccess) s.remoteAccess = *c.remoteAccess;
  if (c.appLockMinutes) s.appLockMinutes = *c.appLockMinutes;
  if (c.mirrorRemote) s.mirrorRemote = *c.mirrorRemote;
  if (c.autoRunGrantIds) s.autoRunGrantIds = *c.autoRunGrantIds;
  if (c.shortcutOverrides) s.shortcutOverrides = *c.shortcutOverrides;
  if (c.dbCaBundle) s.dbCaBundle = *c.dbCaBundle;
  return s;
}

DeviceSettingsController::DeviceSettingsController(LocalPrefs& prefs, const KeyBarCodec& keyBar,
                                                   const Notifier<AppSettings>& appSettings,
                                                   std::function<void()> lightHaptic, QObject* parent)
    : QObject(parent),
      prefs_(prefs),
      keyBar_(keyBar),
      appSettings_(appSettings),
      lightHaptic_(std::move(lightHaptic)),
      terminalFontSize_(snapFontSize(appSettings.value().terminalFontSize)) {
  connect(&appSettings_, &NotifierSignals::changed, this, &DeviceSettingsController::refreshFontSize);
  connect(&state_, &NotifierSignals::changed, this, &DeviceSettingsController::refreshFontSize);
  load();
}

double DeviceSettingsController::effectiveFontSize() const {
  return snapFontSize(settings().terminalFontSize.value_or(appSettings_.value().terminalFontSize));
}

void DeviceSettingsController::refreshFontSize() { terminalFontSize_.set(effectiveFontSize()); }

QCoro::Task<void> DeviceSettingsController::load() {
  const QMap<QString, QString> stored = co_await prefs_.read();
  state_.set(fromPrefs(stored, keyBar_));
  Q_EMIT loadFinished();
}

QCoro::Task<void> DeviceSettingsController::waitLoaded() {
  if (!settings().loaded) co_await qCoro(this, &DeviceSettingsController::loadFinished);
}

QCoro::Task<void> DeviceSettingsController::edit(Edit edit) {
  co_await waitLoaded();
  const DeviceSettings next = settings().copyWith(edit(settings()));
  if (next == settings()) co_return;
  state_.set(next);
  const PrefEntries entries = toPrefs(settings(), keyBar_);
  co_await prefs_.write(entries);
}

QCoro::Task<void> DeviceSettingsController::apply(DeviceSettingsChange change) {
  return edit([change](const DeviceSettings&) { return change; });
}

QCoro::Task<bool> DeviceSettingsController::setFontSize(double size) {
  QCoro::Task<void> stored = apply({.terminalFontSize = snapFontSize(size)});
  co_await std::move(stored);
  co_return size<8.0 || size> 28.0;
}

QCoro::Task<void> DeviceSettingsController::resetFontSize() { return apply({.clearFontSize = true}); }

QCoro::Task<void> DeviceSettingsController::zoomIn() { return zoomBy(0.5); }

QCoro::Task<void> DeviceSettingsController::zoomOut() { return zoomBy(-0.5); }

QCoro::Task<void> DeviceSettingsController::zoomBy(double step) {
  co_await waitLoaded();
  QCoro::Task<bool> zoomed = setFontSize(effectiveFontSize() + step);
  const bool atLimit = co_await std::move(zoomed);
  if (atLimit && lightHaptic_) lightHaptic_();
}

QCoro::Task<void> DeviceSettingsController::setInputMode(TerminalInputMode mode) { return apply({.inputMode = mode}); }

QCoro::Task<void> DeviceSettingsController::setKeyBarKeys(QStringList ids) {
  const QStringList resolved = keyBar_.resolveIds(ids);
  if (resolved == defaultKeyBarIds()) return apply({.clearKeyBar = true});
  return apply({.keyBarKeyIds = resolved});
}

QCoro::Task<void> DeviceSettingsController::resetKeyBarKeys() { return apply({.clearKeyBar = true}); }

QCoro::Task<void> DeviceSettingsController::setShowEditorShortcut(bool on) { return apply({.showEditorShortcut = on}); }

QCoro::Task<void> DeviceSettingsController::setAnswerClaude(bool on) { return apply({.answerClaude = on}); }

QCoro::Task<void> DeviceSettingsController::setRemoteAccess(bool on) { return apply({.remoteAccess = on}); }

QCoro::Task<void> DeviceSettingsController::setMirrorRemote(bool on) { return apply({.mirrorRemote = on}); }

QCoro::Task<void> DeviceSettingsController::setAppLockMinutes(int minutes) {
  return apply({.appLockMinutes = std::optional<int>(minutes)});
}

QCoro::Task<void> DeviceSettingsController::setGrantAutoRun(QString grantId, bool on) {
  return edit([grantId, on](const DeviceSettings& current) {
    QStringList grants = current.autoRunGrantIds;
    if (on && !grants.contains(grantId)) grants << grantId;
    if (!on) grants.removeAll(grantId);
    return DeviceSettingsChange{.autoRunGrantIds = grants};
  });
}

QCoro::Task<void> DeviceSettingsController::setShortcut(QString actionId, std::optional<QString> comboText) {
  return edit([actionId, comboText](const DeviceSettings& current) {
    ShortcutOverrides overrides = current.shortcutOverrides;
    const auto it =
        std::find_if(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == actionId; });
    if (!comboText) {
      if (it != overrides.end()) overrides.erase(it);
    } else if (it != overrides.end()) {
      it->second = *comboText;
    } else {
      overrides.append({actionId, *comboText});
    }
    return DeviceSettingsChange{.shortcutOverrides = overrides};
  });
}

QCoro::Task<void> DeviceSettingsController::resetShortcuts() {
  return apply({.shortcutOverrides = ShortcutOverrides{}});
}

QCoro::Task<void> DeviceSettingsController::setDbCaBundle(std::optional<QString> path) {
  const QString trimmed = path.value_or(QString()).trimmed();
  return apply({.dbCaBundle = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed)});
}

}  // namespace quorindal
