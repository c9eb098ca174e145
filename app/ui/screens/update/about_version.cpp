/*
 * Shows the app's version, a button to check for updates and, once asked, the outcome with a
 * download link. The constructor builds the widgets and subscribes; refresh() derives labels,
 * visibility and the button's action from the shared AppUpdates state, and follows changes of that
 * state and of the language. The button starts a check, whose outcome comes back through the state
 * and not as a return value. `asked_` keeps a check begun elsewhere from showing its result here
 * before the button was pressed.
 */
#include "ui/screens/update/about_version.h"

#include "core/store_channel.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_updates.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/update/update_metrics.h"
#include "ui/shell/notice_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {
namespace {
const Text kAvailable{"about.available", "Quorindal {version} is available", "Quorindal {version} est disponible"};

const Text kCheckForUpdates{"about.checkForUpdates", "Check for updates", "Rechercher les mises à jour"};
const Text kChecking{"about.checking", "Checking…", "Recherche en cours…"};
const Text kCheckFailed{"about.checkFailed", "Could not check for updates. Check the connection and try again.",
                        "Impossible de vérifier les mises à jour. Vérifiez la connexion puis réessayez."};
const Text kUpToDate{"about.upToDate", "Quorindal is up to date.", "Quorindal est à jour."};

}  // namespace

AboutVersion::AboutVersion(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(update::kAboutGap);
  version_ = new VoText({}, [](const Vo& vo) { return vo.type.body(); });
  version_->setObjectName(QStringLiteral("about-version"));
  column->addWidget(version_);

  auto* buttonRow = new QHBoxLayout;
  check_ = new VoButton({}, {}, VoButtonVariant::secondary);
  check_->setObjectName(QStringLiteral("about-check-updates"));
  buttonRow->addWidget(check_);
  buttonRow->addStretch(1);
  column->addLayout(buttonRow);

  status_ = new QWidget;
  auto* flow = new VoFlowLayout(status_, update::kFlowGap);
  flow->setContentsMargins(0, 0, 0, 0);
  result_ = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
  result_->setObjectName(QStringLiteral("about-update-result"));
  download_ = new VoLinkButton;
  download_->setObjectName(QStringLiteral("about-update-download"));
  flow->addWidget(result_);
  flow->addWidget(download_);
  column->addWidget(status_);
  // Run once now and handed to voWatch as well, so that the button's size can follow the theme's
  // touch setting.
  const auto size = [this] { check_->setSmall(!Vo::of(this).touch()); };
  size();
  voWatch(this, size);

  download_->setOnPressed([this] {
    const AppUpdateState state = ProviderScope::of(this).read(appUpdatesProvider)->state().value();
    // The state is read afresh at the press, so each optional is checked again, whatever it held
    // when the link was shown.
    if (!state.check || !state.check->latest || !state.check->latest->url) return;
    (*ProviderScope::of(this).read(urlOpenerProvider))(QUrl(*state.check->latest->url));
  });

  follow(this, appUpdatesProvider, &AppUpdates::state, [this](const AppUpdateState&) { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void AboutVersion::refresh() {
  // Without a provider scope above the widget there is nothing to read, so the labels keep their
  // earlier contents.
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& container = ProviderScope::of(this);
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  const std::shared_ptr<AppUpdates> updates = container.read(appUpdatesProvider);
  const std::shared_ptr<AppBuildInfo> build = container.read(appBuildInfoProvider);
  const AppUpdateState& state = updates->state().value();

  version_->setText(QStringLiteral("Quorindal · Version ") + build->display());
  check_->setVisible(updates->enabled());
  check_->setLabel(l10n.text(kCheckForUpdates));
  const bool checking = state.phase == UpdateCheckPhase::checking;
  // Busy only for a check once the button was pressed here; one started elsewhere before that
  // leaves its look unchanged.
  check_->setBusy(checking && asked_);
  // An empty action while checking, so that a second press can't start another check.
  check_->setOnPressed(checking ? std::function<void()>() : std::function<void()>([this] {
    // Set before check(), so that a refresh caused by the state change already sees it.
    asked_ = true;
    ProviderScope::of(this).read(appUpdatesProvider)->check();
    refresh();
  }));

  QString text;
  bool strong = false;
  bool offersDownload = false;
  // The order matters: a running or failed check takes precedence over an older result still held
  // in state.check, and "up to date" is left for a finished check with no newer version to offer.
  if (checking) {
    text = l10n.text(kChecking);
  } else if (state.phase == UpdateCheckPhase::failed) {
    text = l10n.text(kCheckFailed);
  } else if (state.check && state.check->updateAvailable && state.check->latest) {
    text = l10n.text(kAvailable, {{"version", state.check->latest->version}});
    strong = true;
    // An available version without an address is announced, but gets no link.
    offersDownload = state.check->latest->url.has_value();
  } else if (state.phase == UpdateCheckPhase::done) {
    text = l10n.text(kUpToDate);
  }
  result_->setText(text);
  result_->setStyleOf(strong ? VoText::StyleOf([](const Vo& vo) { return vo.type.smallStrong(); })
                             : VoText::StyleOf([](const Vo& vo) { return vo.type.smallMuted(); }));
  download_->setLabel(updateActionLabel(l10n, storeChannelName(build->channel)));
  download_->setVisible(offersDownload);
  // If a check nobody asked for here finds version 2.1, its text is set but stays hidden until the
  // button is pressed. When no case above applies, the text is empty and the row is hidden too.
  status_->setVisible(updates->enabled() && asked_ && !text.isEmpty());
}

}  // namespace quorindal
