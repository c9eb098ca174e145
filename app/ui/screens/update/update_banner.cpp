/*
 * Shows one row with an icon, a text and two buttons, fed by three sources that can report in any
 * order: the build, the release and the language. Release and channel are kept in members, and
 * retranslate() rebuilds the texts from them whenever one source changes. "Later" only calls
 * snooze() on the controller; the strip itself hides when the release it follows becomes empty.
 */
#include "ui/screens/update/update_banner.h"

#include "core/app_updates/app_build_info.h"
#include "core/store_channel.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_updates.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/update/update_icons.h"
#include "ui/screens/update/update_metrics.h"
#include "ui/shell/notice_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quorindal {
namespace {
const Text kBannerAvailable{"updateBanner.available", "Quorindal {version} is available",
                            "Quorindal {version} est disponible"};

const Text kLater{"updateBanner.later", "Later", "Plus tard"};

}  // namespace

UpdateBanner::UpdateBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("update-banner"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  // The fixed parts take 16 + 16 + 12 + 8 + 4 + 8 = 64 pixels of the width; in a banner 600 wide,
  // 536 are left for the text and the two buttons, and the text stretches over what the buttons
  // leave.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(update::kBannerLeft, update::kBannerVertical, update::kBannerRight, update::kBannerVertical);
  row->setSpacing(0);
  row->addWidget(
      new VoIconView(systemUpdateIcon(), update::kBannerIcon, [](const Vo& vo) { return vo.colors.inkMuted; }));
  row->addSpacing(update::kBannerIconGap);
  text_ = new VoText({}, [](const Vo& vo) { return vo.type.smallStrong(); });
  voWrapping(text_, 2);
  text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addWidget(text_, 1, Qt::AlignVCenter);
  row->addSpacing(update::kBannerTextGap);
  later_ = new VoButton({}, {}, VoButtonVariant::ghost);
  later_->setObjectName(QStringLiteral("update-banner-later"));
  row->addWidget(later_);
  row->addSpacing(update::kBannerButtonGap);
  download_ = new VoButton({}, {}, VoButtonVariant::secondary);
  download_->setObjectName(QStringLiteral("update-banner-download"));
  row->addWidget(download_);
  // Buttons are small except at touch density; called once here for the first sizes, then handed
  // to voWatch.
  const auto size = [this] {
    const bool touch = Vo::of(this).touch();
    later_->setSmall(!touch);
    download_->setSmall(!touch);
  };
  size();
  voWatch(this, size);

  later_->setOnPressed([this] { ProviderScope::of(this).read(appUpdatesProvider)->snooze(); });
  download_->setOnPressed([this] {
    // Tested at press time, as the release can have changed or gone since the label was set.
    if (!release_ || !release_->url) return;
    const std::shared_ptr<UrlOpener> opener = ProviderScope::of(this).read(urlOpenerProvider);
    (*opener)(QUrl(*release_->url));
  });

  // Not hidden here: a hidden widget never gets the show that attaches it to the state when it
  // is made before the window's scope; the first value hides it before it is painted.
  follow(this, appBuildInfoProvider, [this](const std::shared_ptr<AppBuildInfo>& build) {
    // The channel decides the download label, so it is stored before the texts are rebuilt.
    channel_ = storeChannelName(build->channel);
    retranslate();
  });
  follow(this, updateBannerReleaseProvider,
         [this](const std::optional<ReleaseInfo>& release) { showRelease(release); });
  followLanguage(this, [this](const AppLocalizations&) { retranslate(); });
}

void UpdateBanner::showRelease(const std::optional<ReleaseInfo>& release) {
  release_ = release;
  setVisible(release_.has_value());
  retranslate();
}

void UpdateBanner::retranslate() {
  // A new build or language without a release has no text to change; showRelease() fills the texts
  // when one comes.
  if (!release_) return;
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  text_->setText(l10n.text(kBannerAvailable, {{"version", release_->version}}));
  later_->setLabel(l10n.text(kLater));
  download_->setLabel(updateActionLabel(l10n, channel_));
  download_->setVisible(release_->url.has_value());
}

void UpdateBanner::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  // A one-pixel border inside the strip: at height 48 it fills y = 47, within the bottom margin.
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
}

}  // namespace quorindal
