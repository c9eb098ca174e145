#pragma once

// Keeps the current AppSettings for every screen. Before the vault opens it shows the defaults
// with the three values mirrored on this device (theme, interface font, language), so that the
// locked screens already look right; once the vault is unlocked its settings record is the truth.

#include "core/clock.h"
#include "core/notifier.h"
#include "ui/app/app_settings.h"

#include <QCoroTask>
#include <QObject>

#include <functional>

namespace quorindal {

class LocalPrefs;
class VaultRepository;

class SettingsController : public QObject {
  Q_OBJECT

 public:
  using Change = std::function<AppSettings(const AppSettings&)>;

  // Starts at once: listens to the vault, starts the local load, and loads from the vault on the
  // next turn of the event loop when it is already unlocked.
  SettingsController(VaultRepository& vault, LocalPrefs& prefs, Clock& clock, QObject* parent = nullptr);

  const Notifier<AppSettings>& state() const { return state_; }
  const AppSettings& settings() const { return state_.value(); }
  const QString& settingsId() const { return settingsId_; }
  bool loadedFromVault() const { return loadedFromVault_; }

  // Publishes at once, mirrors the three local values, then writes the vault's record when the
  // vault is unlocked; a failing vault write reaches the caller and the new state stays.
  QCoro::Task<void> update(Change change);

  QCoro::Task<void> setTheme(QString id);
  QCoro::Task<void> setPalette(QString id);
  QCoro::Task<void> setFont(QString family);
  QCoro::Task<void> setFontSize(double size);
  QCoro::Task<void> setUiFont(QString family);
  QCoro::Task<void> setMonoLigatures(bool on);
  QCoro::Task<void> setAutoLock(int minutes);
  QCoro::Task<void> setCloseKeepsSession(bool on);
  QCoro::Task<void> setLinksAgentConfirm(bool on);
  QCoro::Task<void> setLinksEphemeralKeyAllowed(bool on);
  // None clears the language (the system's is followed).
  QCoro::Task<void> setLocale(std::optional<QString> code);
  QCoro::Task<void> setEditorFavorites(QList<EditorFavorite> favorites);
  // Only the vault changes the quick-unlock mode: false (and nothing changed) while it is not
  // unlocked; otherwise the vault's answer, after the state has taken the record it rewrote.
  QCoro::Task<bool> setQuickUnlockMode(QuickUnlockMode mode);

  // Reads the vault's settings record into the state; without one, stores the current state as
  // a new record unless `quiet`.
  void loadFromVault(bool quiet = false);
  // Completes when the local mirror has been read and applied.
  QCoro::Task<void> loadLocal();

 private:
  QCoro::Task<void> change(AppSettingsChange change);
  QCoro::Task<void> writeToVault();
  QCoro::Task<void> storeFirstRecord();
  bool vaultUnlocked() const;

  VaultRepository& vault_;
  LocalPrefs& prefs_;
  Clock& clock_;
  Notifier<AppSettings> state_;
  QString settingsId_;
  bool loadedFromVault_ = false;
};

}  // namespace quorindal
