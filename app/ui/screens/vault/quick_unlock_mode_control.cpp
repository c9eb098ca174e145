/*
 * Shows the three ways to open the vault as segments, with a description and the reasons some
 * cannot be chosen. A click goes to the controller, which asks the settings; the mode shown comes
 * back through the settings state, not from the click. Settings, device report and language each
 * arrive by their own subscription, store what they bring and end in refresh, which redraws
 * everything from the stored fields. The controller belongs to one settings object and is replaced
 * with it.
 */
#include "ui/screens/vault/quick_unlock_mode_control.h"

#include "l10n/localization_scope.h"

#include "ui/app/app_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/vault/quick_unlock_labels.h"
#include "ui/screens/vault/quick_unlock_mode_controller.h"
#include "ui/screens/vault/vault_metrics.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorindal {

// The widgets are made before the subscriptions at the end, because those callbacks run refresh,
// which uses segments_, body_ and reasons_ without a null check.
QuickUnlockModeControl::QuickUnlockModeControl(QWidget* parent) : QWidget(parent) {
  setObjectName("quick-unlock-mode");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  layout_ = new QBoxLayout(QBoxLayout::LeftToRight);
  layout_->setSpacing(8);
  layout_->addWidget(followedText(vault_texts::unlockLabel, [](const Vo& vo) { return vo.type.body(); }));
  layout_->addStretch();
  // Labels in the language once the control is under the window (followLanguage below).
  segments_ = new VoSegmented<QuickUnlockMode>(
      {QuickUnlockMode::off, QuickUnlockMode::authenticator, QuickUnlockMode::automatic}, QuickUnlockMode::off,
      {QString(), QString(), QString()}, [this](const QuickUnlockMode& mode) {
        // The segments exist before attach has made a controller, hence the check. The returned
        // task is dropped: select catches standard exceptions itself and reports by toast.
        if (controller_) controller_->select(mode);
      });
  segments_->setFixedWidth(vault::kQuickUnlockSegmentsWidth);
  layout_->addWidget(segments_);
  column->addLayout(layout_);
  body_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  column->addWidget(body_);
  reasons_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  column->addWidget(reasons_);

  // The controller comes with the settings, which the control reaches once it is under the
  // window (the settings page builds its rows before it is placed).
  follow(this, settingsProvider, [this](const std::shared_ptr<SettingsController>& settings) { attach(settings); });
  follow(this, settingsProvider, &SettingsController::state, [this](const AppSettings& s) {
    mode_ = s.quickUnlockMode;
    refresh();
  });
  follow(this, quickUnlockInfoProvider, [this](const std::optional<QuickUnlockInfo>& info) {
    info_ = info;
    refresh();
  });
  followLanguage(this, [this](const AppLocalizations&) {
    // With kind none the authenticator segment carries the general biometrics name; refresh puts
    // the device's own name in its semantic label.
    segments_->setLabels({quickUnlockModeLabel(this, QuickUnlockMode::off, QuickUnlockKind::none),
                          quickUnlockModeLabel(this, QuickUnlockMode::authenticator, QuickUnlockKind::none),
                          quickUnlockModeLabel(this, QuickUnlockMode::automatic, QuickUnlockKind::none)});
    // The description and the reasons are translated too, so they have to be written again with
    // the labels.
    refresh();
  });
}

void QuickUnlockModeControl::attach(const std::shared_ptr<SettingsController>& settings) {
  if (settings == settings_) return;
  // Deleted before settings_ is replaced, because the controller holds a plain reference to the
  // settings object that this shared pointer may be the last to keep alive.
  delete controller_;  // its busy notifier's connection goes with it
  settings_ = settings;
  controller_ = new QuickUnlockModeController(*settings_, this);
  connect(controller_, &QuickUnlockModeController::toast, this,
          [this](const ScreenMessage& message) { VoToasts::show(this, messageText(this, message)); });
  connect(&controller_->busy(), &NotifierSignals::changed, this, [this] { refresh(); });
  refresh();
}

void QuickUnlockModeControl::refresh() {
  const QuickUnlockKind kind = info_ ? info_->kind() : QuickUnlockKind::none;
  // Only the settings state writes mode_, so a refused choice does not stay highlighted after a
  // redraw.
  segments_->setValue(mode_);
  // Without a controller there is nobody to take a click, so that counts as busy.
  const bool busy = !controller_ || controller_->busy().value();
  const bool known = info_.has_value();
  // The known test must come first in each entry, since it keeps info_ from being dereferenced
  // while empty. An idle device with a working keychain and no authenticator gives true, false,
  // true.
  segments_->setSegmentsEnabled(
      QList<bool>{known && !busy, known && !busy && info_->available(), known && !busy && info_->automaticAvailable()});
  const std::optional<QString> authenticator = quickUnlockUnavailableReason(this, info_);
  const std::optional<QString> automatic = quickUnlockAutomaticUnavailableReason(this, info_);
  segments_->setTooltips({std::nullopt, authenticator, automatic});
  // Index 1 is the authenticator, by the order of the list given in the constructor; the enabled
  // flags and tooltips follow that order as well.
  if (VoInteractive* segment = segments_->segment(1)) {
    segment->setSemanticLabel(quickUnlockModeLabel(this, QuickUnlockMode::authenticator, kind));
  }
  body_->setText(quickUnlockModeBody(this, mode_));
  QStringList reasons;
  if (authenticator) reasons << *authenticator;
  if (automatic) reasons << *automatic;
  reasons_->setText(reasons.join(QStringLiteral(" · ")));
  // Hidden when empty, so that no blank row is left under the description.
  reasons_->setVisible(!reasons.isEmpty());
}

void QuickUnlockModeControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Side by side from 560 pixels on; below, the label stands above a full-width control.
  const bool wide = event->size().width() >= vault::kQuickUnlockSideBySide;
  layout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  if (wide) {
    segments_->setFixedWidth(vault::kQuickUnlockSegmentsWidth);
  } else {
    // setFixedWidth pins both the minimum and the maximum, so both must be released before the
    // control can stretch again.
    segments_->setMinimumWidth(0);
    segments_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

}  // namespace quorindal
