#include "ui/app/settings_controller.h"

#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "ui/app/local_prefs.h"
#include "vault/vault_ids.h"
#include "vault/vault_repository.h"

#include <QTimer>

namespace quorindal {

SettingsController::SettingsController(VaultRepository& vault, LocalPrefs& prefs, Clock& clock, QObject* parent)
    : QObject(parent), vault_(vault), prefs_(prefs), clock_(clock), settingsId_(VaultIds::kSettingsId) {
  connect(&vault_.status(), &NotifierSignals::changed, this, [this] {
    const VaultStatus status = vault_.status().value();
    if (status == VaultStatus::unlocked) {
      loadFromVault();
    } else if (status == VaultStatus::locked) {
      loadedFromVault_ = false;
    }
  });
  connect(&vault_.revision(), &NotifierSignals::changed, this, [this] {
    if (vaultUnlocked()) loadFromVault(true);
  });
  loadLocal();  // not awaited: the defaults show until it lands
  if (vaultUnlocked()) {
    QTimer::singleShot(0, this, [this] { loadFromVault(); });
  }
}

bool SettingsController::vaultUnlocked() const { return vault_.status().value() == VaultStatus::unlocked; }

QCoro::Task<void> SettingsController::loadLocal() {
  const QMap<QString, QString> local = co_await prefs_.read();
  if (loadedFromVault_) co_return;
  AppSettingsChange mirrored;
  if (local.contains(QStringLiteral("appThemeId"))) mirrored.appThemeId = local.value(QStringLiteral("appThemeId"));
  if (local.contains(QStringLiteral("uiFontFamily"))) {
    mirrored.uiFontFamily = local.value(QStringLiteral("uiFontFamily"));
  }
  if (local.contains(QStringLiteral("localeCode"))) mirrored.localeCode = local.value(QStringLiteral("localeCode"));
  state_.set(settings().copyWith(mirrored));
}

void SettingsController::loadFromVault(bool quiet) {
  const SettingsItemPtr record = vault_.settings();
  if (!record) {
    if (!quiet) storeFirstRecord();
    loadedFromVault_ = true;
    return;
  }
  settingsId_ = VaultIds::isUuid(record->id()) ? record->id() : VaultIds::kSettingsId;
  loadedFromVault_ = true;
  state_.set(AppSettings::fromItem(*record));
}

QCoro::Task<void> SettingsController::storeFirstRecord() {
  try {
    co_await writeToVault();
  } catch (const std::exception& error) {
    diag(QStringLiteral("settings record not stored: ") + errorTypeName(error));
  }
}

QCoro::Task<void> SettingsController::writeToVault() {
  const SettingsItemPtr record = settings().toItem(settingsId_, Timestamp::fromDateTime(clock_.now()));
  co_await vault_.upsert(record);
}

QCoro::Task<void> SettingsController::update(Change change) {
  state_.set(change(settings()));
  const AppSettings& now = settings();
  PrefEntries local{{QStringLiteral("appThemeId"), now.appThemeId}, {QStringLiteral("uiFontFamily"), now.uiFontFamily}};
  // A cleared language leaves the mirrored code alone; the vault's record holds the truth.
  if (now.localeCode) local.append({QStringLiteral("localeCode"), *now.localeCode});
  co_await prefs_.write(local);
  if (vaultUnlocked()) co_await writeToVault();
}

QCoro::Task<void> SettingsController::change(AppSettingsChange delta) {
  return update([delta](const AppSettings& s) { return s.copyWith(delta); });
}

QCoro::Task<void> SettingsController::setTheme(QString id) { return change({.appThemeId = id}); }
QCoro::Task<void> SettingsController::setPalette(QString id) { return change({.terminalPaletteId = id}); }
QCoro::Task<void> SettingsController::setFont(QString family) { return change({.terminalFontFamily = family}); }
QCoro::Task<void> SettingsController::setFontSize(double size) { return change({.terminalFontSize = size}); }
QCoro::Task<void> SettingsController::setUiFont(QString family) { return change({.uiFontFamily = family}); }
QCoro::Task<void> SettingsController::setMonoLigatures(bool on) { return change({.monoLigatures = on}); }
QCoro::Task<void> SettingsController::setAutoLock(int minutes) { return change({.autoLockMinutes = minutes}); }
QCoro::Task<void> SettingsController::setCloseKeepsSession(bool on) { return change({.closeKeepsSession = on}); }
QCoro::Task<void> SettingsController::setLinksAgentConfirm(bool on) { return change({.linksAgentConfirm = on}); }
QCoro::Task<void> SettingsController::setLinksEphemeralKeyAllowed(bool on) {
  return change({.linksEphemeralKeyAllowed = on});
}
QCoro::Task<void> SettingsController::setLocale(std::optional<QString> code) {
  if (!code) return change({.clearLocale = true});
  return change({.localeCode = code});
}
QCoro::Task<void> SettingsController::setEditorFavorites(QList<EditorFavorite> favorites) {
  return change({.editorFavorites = favorites});
}

QCoro::Task<bool> SettingsController::setQuickUnlockMode(QuickUnlockMode mode) {
  if (!vaultUnlocked()) co_return false;
  QCoro::Task<bool> switching = vault_.setQuickUnlockMode(mode);
  const bool tookEffect = co_await std::move(switching);
  loadFromVault(true);
  co_return tookEffect;
}

}  // namespace quorindal
