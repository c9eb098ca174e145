/*
 * Builds the page that tells the user to install a newer version, with its texts in one narrow
 * centred column. CentredPage, without a layout of its own, sizes and places that column by hand
 * and does so again when the column asks for a new layout. Changes of update state, quit action or
 * language all run refresh(), which reads everything afresh instead of taking the changed value.
 * Retry asks the controller for a check; its outcome comes back through the state, and
 * AppUpdatesHost may delete the page during that wait.
 */
#include "ui/screens/update/update_required_screen.h"

#include "core/lifetime.h"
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
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorindal {
namespace {
const Text kNoLongerSupported{
    "updateRequired.noLongerSupported",
    "This version of Quorindal ({version}) is no longer supported. Install version {minimum} or later to continue.",
    "Cette version de Quorindal ({version}) n'est plus prise en charge. Installez la version {minimum} ou plus récente "
    "pour continuer."};

const Text kUpdateRequiredTitle{"updateRequired.title", "Update required", "Mise à jour nécessaire"};
const Text kVaultSafe{"updateRequired.vaultSafe",
                      "Your local vault stays safe on this device: updating removes no data.",
                      "Votre coffre local reste intact sur cet appareil : la mise à jour ne supprime aucune donnée."};
const Text kInstallFromSource{"updateRequired.installFromSource",
                              "Install the new version from where you got Quorindal.",
                              "Installez la nouvelle version depuis l'endroit où vous avez obtenu Quorindal."};
const Text kRetry{"updateRequired.retry", "Retry", "Réessayer"};
const Text kQuit{"updateRequired.quit", "Quit Quorindal", "Quitter Quorindal"};

// Centres a column at most kRequiredColumnWidth wide both ways, at its height for its width.
class CentredPage : public QWidget {
 public:
  // The column becomes a child, so it is deleted with the page; the filter lets the page see the
  // column's layout requests, which no parent layout would pick up.
  explicit CentredPage(QWidget* column) : column_(column) {
    column_->setParent(this);
    column_->installEventFilter(this);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // The padding counts once above and once below: at width 400 the column is 352 wide, and the
    // answer is its height at 352 plus 48.
    return column_->heightForWidth(columnWidth(width)) + 2 * update::kRequiredPadding;
  }
  QSize sizeHint() const override {
    // The hinted width is 460 + 48 = 508, the smallest at which the column gets its full 460.
    return {update::kRequiredColumnWidth + 2 * update::kRequiredPadding,
            heightForWidth(update::kRequiredColumnWidth + 2 * update::kRequiredPadding)};
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    // Texts set before the column was first shown left no layout request behind.
    if (column_->layout()) column_->layout()->invalidate();
    place();
  }
  // A text of the column changed: its height for its width may have.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) {
      // The page's own height depends on the column, so whatever holds the page is told before the
      // column is placed again.
      updateGeometry();
      place();
    }
    return false;
  }

 private:
  void place() {
    const int w = columnWidth(width());
    const int h = column_->heightForWidth(w);
    // In a page 1000 by 700, a column 300 high lands at x = 270, y = 200. When height is short the
    // top stays at 24: for a column of 280 in a page of 300, centring alone would give 10.
    column_->setGeometry((width() - w) / 2, std::max(update::kRequiredPadding, (height() - h) / 2), w, h);
    if (column_->layout()) column_->layout()->activate();
  }
  static int columnWidth(int width) {
    // A page narrower than its two paddings would give a negative width: 30 - 48 = -18 becomes 0.
    return std::max(0, std::min(update::kRequiredColumnWidth, width - 2 * update::kRequiredPadding));
  }
  QWidget* column_;
};

}  // namespace

UpdateRequiredScreen::UpdateRequiredScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("update-required"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);

  auto* column = new QWidget;
  auto* page = new CentredPage(column);
  scroll->setWidget(page);

  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(update::kRequiredGap);
  lines->addWidget(
      new VoIconView(systemUpdateIcon(), update::kRequiredIcon, [](const Vo& vo) { return vo.colors.inkMuted; }));
  heading_ = new VoText({}, [](const Vo& vo) { return vo.type.heading(); });
  lines->addWidget(heading_);
  body_ = new VoText({}, [](const Vo& vo) { return vo.type.body(); });
  voWrapping(body_);
  lines->addWidget(body_);

  auto* safeRow = new QHBoxLayout;
  safeRow->setSpacing(update::kRequiredNoteGap);
  safeRow->addWidget(
      new VoIconView(lockIcon(), update::kRequiredNoteIcon, [](const Vo& vo) { return vo.colors.inkMuted; }), 0,
      Qt::AlignTop);
  safeNote_ = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
  voWrapping(safeNote_);
  safeRow->addWidget(safeNote_, 1);
  lines->addLayout(safeRow);
  sourceHint_ = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
  voWrapping(sourceHint_);
  lines->addWidget(sourceHint_);

  auto* buttons = new QWidget;
  auto* flow = new VoFlowLayout(buttons, update::kFlowGap);
  // These 4 pixels add to the column's spacing of 12, so the buttons start 16 below the text above
  // them.
  flow->setContentsMargins(0, update::kRequiredButtonsAbove, 0, 0);
  download_ = new VoButton({}, {}, VoButtonVariant::primary);
  download_->setObjectName(QStringLiteral("update-required-download"));
  retry_ = new VoButton(
      {}, [this] { retry(); }, VoButtonVariant::secondary);
  retry_->setObjectName(QStringLiteral("update-required-retry"));
  quit_ = new VoButton({}, {}, VoButtonVariant::ghost);
  quit_->setObjectName(QStringLiteral("update-required-quit"));
  flow->addWidget(download_);
  flow->addWidget(retry_);
  flow->addWidget(quit_);
  lines->addWidget(buttons);

  download_->setOnPressed([this] {
    // The state is read at the press, so the address is the one known now, not the one from when
    // the button was last refreshed.
    const AppUpdateState state = ProviderScope::of(this).read(appUpdatesProvider)->state().value();
    if (!state.check || !state.check->latest || !state.check->latest->url) return;
    const std::shared_ptr<UrlOpener> opener = ProviderScope::of(this).read(urlOpenerProvider);
    (*opener)(QUrl(*state.check->latest->url));
  });
  quit_->setOnPressed([this] {
    // The provider may hold no quit action; refresh() hides the button in that case.
    if (const std::shared_ptr<AppQuit> quit = ProviderScope::of(this).read(appQuitProvider)) (*quit)();
  });

  follow(this, appUpdatesProvider, &AppUpdates::state, [this](const AppUpdateState&) { refresh(); });
  follow(this, appQuitProvider, [this](const std::shared_ptr<AppQuit>&) { refresh(); });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void UpdateRequiredScreen::refresh() {
  // A change reported while the page has no scope above it is skipped, since the values below are
  // read from one.
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& container = ProviderScope::of(this);
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  const AppUpdateState state = container.read(appUpdatesProvider)->state().value();
  const std::shared_ptr<AppBuildInfo> build = container.read(appBuildInfoProvider);
  const bool hasUrl = state.check && state.check->latest && state.check->latest->url;
  // Without a check or a stated minimum, the {minimum} slot is filled with empty text.
  const QString minimum = state.check ? state.check->minimumSupported.value_or(QString()) : QString();

  heading_->setText(l10n.text(kUpdateRequiredTitle));
  body_->setText(l10n.text(kNoLongerSupported, {{"version", build->version}, {"minimum", minimum}}));
  safeNote_->setText(l10n.text(kVaultSafe));
  sourceHint_->setText(l10n.text(kInstallFromSource));
  // The hint and the download button exclude each other: an address shows the button, its absence
  // the hint.
  sourceHint_->setVisible(!hasUrl);
  download_->setLabel(updateActionLabel(l10n, storeChannelName(build->channel)));
  download_->setVisible(hasUrl);
  retry_->setLabel(l10n.text(kRetry));
  // The state can change while retry() still waits, so the busy look is taken from retrying_ and
  // not reset by a refresh.
  retry_->setBusy(retrying_);
  quit_->setLabel(l10n.text(kQuit));
  quit_->setVisible(container.read(appQuitProvider) != nullptr);
}

QCoro::Task<void> UpdateRequiredScreen::retry() {
  if (retrying_) co_return;
  const LifetimeGuard guard = life_.guard();
  retrying_ = true;
  retry_->setBusy(true);
  // The local shared pointer keeps this controller alive through the wait, even if the provider
  // moves on to another.
  const std::shared_ptr<AppUpdates> updates = ProviderScope::of(this).read(appUpdatesProvider);
  QCoro::Task<std::optional<ReleaseCheck>> checking = updates->check();
  co_await std::move(checking);
  // Once the state no longer requires an update, AppUpdatesHost deletes this page, perhaps before
  // the wait ends; its members must not be touched then.
  if (guard.gone()) co_return;
  retrying_ = false;
  retry_->setBusy(false);
}

// The download takes the keyboard focus; without one, Retry does, so the keys stay here.
void UpdateRequiredScreen::showEvent(QShowEvent*) {
  (download_->isVisibleTo(this) ? download_ : retry_)->setFocus(Qt::OtherFocusReason);
}

void UpdateRequiredScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Vo::of(this).colors.background);
}

}  // namespace quorindal
