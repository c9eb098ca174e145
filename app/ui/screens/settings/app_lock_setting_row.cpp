/*
 * Lets the user pick how long the app may stay in the background before it asks for authentication
 * again, on devices that can ask. Nothing shows until learnKind has its answer from the gate;
 * refresh then fills in label, choices and value. A choice is only written to the device settings,
 * and the follow on those settings brings it back through refresh, so the control shows the stored
 * value.
 */
#include "ui/screens/settings/app_lock_setting_row.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_lock.h"
#include "ui/app/app_lock_texts.h"
#include "ui/app/device_settings.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/settings/settings_row.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text.h"

#include <QVBoxLayout>

namespace quorindal {
namespace {

constexpr int kDefaultMinutes = 5;
// Minutes, with two special values: 0 is labelled as every return and -1 as never. refresh tells
// them apart by sign, so 5 gets the label with its number.
constexpr int kChoices[] = {0, 1, 5, 15, -1};

}  // namespace

AppLockSettingRow::AppLockSettingRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings-app-lock"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  select_ = new VoSelect<int>;
  select_->setObjectName(QStringLiteral("settings-app-lock-select"));
  row_ = new SettingsRow(select_);
  column->addWidget(row_);
  hint_ = new VoText({}, [](const Vo& vo) { return vo.type.caption(); });
  hint_->setObjectName(QStringLiteral("settings-app-lock-hint"));
  voWrapping(hint_);
  column->addWidget(hint_);
  // Empty (no room taken) until the device is known to authenticate; the row itself stays shown
  // so that it follows the state once the page is under the window.
  row_->setVisible(false);
  hint_->setVisible(false);

  select_->setOnChanged(
      [this](const int& minutes) { ProviderScope::of(this).read(deviceSettingsProvider)->setAppLockMinutes(minutes); });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, [this](const DeviceSettings&) { refresh(); });
  follow(this, localAuthGateProvider, [this](const std::shared_ptr<LocalAuthGate>& gate) { learnKind(gate); });
}

QCoro::Task<void> AppLockSettingRow::learnKind(std::shared_ptr<LocalAuthGate> gate) {
  // Each new gate renews the guard, so a slow answer from an earlier gate is dropped instead of
  // overwriting the later one.
  const LifetimeGuard guard = life_.renew();
  QCoro::Task<QuickUnlockKind> knowing = gate->kind();
  const QuickUnlockKind kind = co_await std::move(knowing);
  if (guard.stale()) co_return;
  kind_ = kind;
  row_->setVisible(kind != QuickUnlockKind::none);
  hint_->setVisible(kind != QuickUnlockKind::none);
  refresh();
}

void AppLockSettingRow::refresh() {
  // Language and settings callbacks can come before the kind is known; they do nothing then, and
  // learnKind calls this again once it has the kind.
  if (!kind_ || !ProviderScope::nearest(this)) return;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  row_->setLabel(t.text(app_lock_texts::settingLabel, {{"kind", quickUnlockKindLabel(t, *kind_)}}));
  std::vector<VoMenuItem<int>> items;
  for (const int minutes : kChoices) {
    QString label = minutes == 0 ? t.text(app_lock_texts::settingEveryReturn)
                    : minutes < 0
                        ? t.text(app_lock_texts::settingNever)
                        : t.text(app_lock_texts::settingAfterMinutes, {{"minutes", QString::number(minutes)}});
    items.push_back({.value = minutes, .label = std::move(label)});
  }
  select_->setItems(items);
  const DeviceSettings device = ProviderScope::of(this).read(deviceSettingsProvider)->settings();
  // No stored choice shows as 5 minutes; a stored 0 or -1 is kept, since value_or looks only at
  // absence.
  select_->setValue(device.appLockMinutes.value_or(kDefaultMinutes));
  hint_->setText(t.text(app_lock_texts::settingHint));
}

}  // namespace quorindal
