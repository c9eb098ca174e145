/*
 * Turns the share info into a look (icon, text, action), shows it as a row and carries out its
 * action. localShareStatusLook() decides from its arguments alone; refreshLook() keeps its answer
 * in look_, and run() acts on that, so a press does what the row last showed. The authorizing and
 * removing functions turn vault exceptions into outcomes, which localShareOutcomeText() words for
 * a toast. The actions do not change the row themselves: it changes when its owner passes new info
 * to setInfo().
 */
#include "ui/screens/links/local_share_status.h"

#include "core/remote_access_actions.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/local_share_actions.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/links/links_metrics.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/links/local_share_dialog.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_exception.h"

#include <QHBoxLayout>

namespace quorindal {

using namespace links;

namespace {

// The empty icon for none is not seen, since refreshLook() hides the icon view in that case.
VoIcon iconOf(LocalShareIcon icon) {
  switch (icon) {
    case LocalShareIcon::info:
      return VoIcon(VoGlyph::info);
    case LocalShareIcon::lock:
      return shellIcon(ShellIcon::lockClosed);
    case LocalShareIcon::otherDevices:
      return shellIcon(ShellIcon::computer);
    case LocalShareIcon::devices:
      return shellIcon(ShellIcon::devices);
    case LocalShareIcon::none:
      break;
  }
  return {};
}

}  // namespace

// shareable is tested before the state. With false, even a shared computer gets the info icon, the
// note about the multiplexer and no action; with true, notShared gives the otherDevices icon and
// the authorize action.
LocalShareStatusLook localShareStatusLook(const AppLocalizations& l10n, const LocalShareInfo& info, bool shareable) {
  if (!shareable)
    return {true, LocalShareIcon::info, l10n.text(links_texts::noMultiplexer), LocalShareAction::none, {}};
  switch (info.state) {
    case LocalShareState::unsupported:
      // The default look has visible set to false, which hides the whole row.
      return {};
    case LocalShareState::sshdOff:
      return {true, LocalShareIcon::lock, l10n.text(links_texts::sshdOff), LocalShareAction::openRemoteLogin,
              l10n.text(links_texts::openRemoteLogin)};
    case LocalShareState::notShared:
      return {true, LocalShareIcon::otherDevices, l10n.text(links_texts::notSharedYet), LocalShareAction::authorize,
              l10n.text(links_texts::authorizeMyDevicesAction)};
    case LocalShareState::shared: {
      // With the hostname "desk" the text names "desk"; without one it names a translated phrase,
      // so the sentence never has a gap.
      const QString name = info.hostname.isEmpty() ? l10n.text(links_texts::shareThisDevice) : info.hostname;
      return {true, LocalShareIcon::devices, l10n.text(links_texts::sharedThrough, {{"name", name}}),
              LocalShareAction::remove, l10n.text(links_texts::removeAuthorization)};
    }
  }
  return {};
}

QString localShareOutcomeText(const AppLocalizations& l10n, LocalShareOutcome outcome) {
  switch (outcome) {
    case LocalShareOutcome::authorized:
      return l10n.text(links_texts::devicesAuthorized);
    case LocalShareOutcome::removed:
      return l10n.text(links_texts::authorizationRemoved);
    case LocalShareOutcome::sshdOff:
      return l10n.text(links_texts::sshdOff);
    case LocalShareOutcome::cannotWrite:
      break;
  }
  // Reached by cannotWrite, and by a value outside the enum.
  return l10n.text(links_texts::cannotWriteAuthorizedKeys);
}

// The parameters are taken by value so that the coroutine's frame owns them while it is suspended;
// references could outlive the caller's objects.
QCoro::Task<LocalShareOutcome> authorizeLocalShare(std::shared_ptr<LocalShareActions> share,
                                                   std::optional<QString> keyId) {
  try {
    QCoro::Task<void> authorizing = share->authorize(std::move(keyId));
    co_await std::move(authorizing);
  } catch (const VaultException& e) {
    // One vault code is told apart, as the user can act on it by starting the SSH server. The
    // other vault codes become cannotWrite.
    co_return e.code() == QStringLiteral("local_sshd_unavailable") ? LocalShareOutcome::sshdOff
                                                                   : LocalShareOutcome::cannotWrite;
  }
  co_return LocalShareOutcome::authorized;
}

// settings must not be null, while remote may be. The first step that throws ends the sequence and
// nothing done before it is undone: when revoke() fails, remote access stays off.
QCoro::Task<LocalShareOutcome> removeLocalShareAuthorization(std::shared_ptr<LocalShareActions> share,
                                                             std::shared_ptr<RemoteAccessActions> remote,
                                                             std::shared_ptr<DeviceSettingsController> settings) {
  try {
    QCoro::Task<void> settingOff = settings->setRemoteAccess(false);
    co_await std::move(settingOff);
    if (remote) {
      QCoro::Task<void> listenerOff = remote->setEnabled(false);
      co_await std::move(listenerOff);
    }
    QCoro::Task<void> revoking = share->revoke();
    co_await std::move(revoking);
  } catch (const VaultException&) {
    co_return LocalShareOutcome::cannotWrite;
  }
  co_return LocalShareOutcome::removed;
}

// compact is fixed for the widget's life and decides which action widget exists: link_ or button_
// is created, and the other stays null.
LocalShareStatus::LocalShareStatus(std::shared_ptr<LocalShareActions> share, bool compact, QWidget* parent)
    : QWidget(parent), share_(std::move(share)), compact_(compact) {
  setObjectName(QStringLiteral("local-share-status"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kShareStatusGap);
  icon_ = new VoIconView({}, compact_ ? kShareIconCompact : kShareIconFull,
                         [](const Vo& vo) { return vo.colors.inkMuted; });
  row->addWidget(icon_, 0, compact_ ? Qt::AlignVCenter : Qt::AlignTop);
  text_ = new VoText({}, compact_ ? VoText::StyleOf([](const Vo& vo) { return vo.type.ui(vo.type.sizeSm()); })
                                  : VoText::StyleOf([](const Vo& vo) { return vo.type.bodyMuted(); }));
  text_->setObjectName(QStringLiteral("local-share-text"));
  voWrapping(text_, compact_ ? 2 : 6);
  // The text takes the width the action leaves, however long it is.
  QSizePolicy policy = text_->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Ignored);
  text_->setSizePolicy(policy);
  row->addWidget(text_, 1, Qt::AlignVCenter);
  if (compact_) {
    link_ = new VoLinkButton({}, [this] { run(); });
    link_->setObjectName(QStringLiteral("local-share-action"));
    row->addWidget(link_, 0, Qt::AlignVCenter);
  } else {
    button_ = new VoButton(
        {}, [this] { run(); }, VoButtonVariant::secondary);
    button_->setObjectName(QStringLiteral("local-share-action"));
    row->addWidget(button_, 0, Qt::AlignTop);
  }
  // Comes last because refreshLook() uses the icon, the text and the action widget created above.
  followLanguage(this, [this](const AppLocalizations&) { refreshLook(); });
}

void LocalShareStatus::setInfo(const LocalShareInfo& info, bool shareable) {
  // Kept as a copy, since a change of language builds the look again without new info.
  info_ = info;
  shareable_ = shareable;
  refreshLook();
}

QWidget* LocalShareStatus::actionWidget() const {
  // The casts give both branches one type, which the conditional operator needs for two unrelated
  // widget classes.
  return compact_ ? static_cast<QWidget*>(link_) : static_cast<QWidget*>(button_);
}

void LocalShareStatus::refreshLook() {
  look_ = localShareStatusLook(AppLocalizations::inEffect(this), info_, shareable_);
  icon_->setIcon(iconOf(look_.icon));
  icon_->setVisible(look_.icon != LocalShareIcon::none);
  text_->setText(look_.text);
  const bool action = look_.action != LocalShareAction::none;
  // Just one of the two pointers is set. Without an action the label is empty and the widget is
  // hidden below.
  if (link_) link_->setLabel(look_.actionLabel);
  if (button_) button_->setLabel(look_.actionLabel);
  actionWidget()->setVisible(action);
  setVisible(look_.visible);
}

// The tasks returned here are not awaited. A QCoro task starts at once and runs on after its Task
// object is dropped, so each operation reports its own result.
void LocalShareStatus::run() {
  switch (look_.action) {
    case LocalShareAction::openRemoteLogin:
      openRemoteLogin();
      break;
    case LocalShareAction::authorize:
      showLocalShareDialog(this);
      break;
    case LocalShareAction::remove:
      removeAuthorization();
      break;
    case LocalShareAction::none:
      break;
  }
}

QCoro::Task<void> LocalShareStatus::openRemoteLogin() {
  if (!share_) co_return;
  // The coroutine holds its own share pointer, as this widget may be deleted during the refresh.
  // For the same reason nothing after the co_await touches a member.
  const std::shared_ptr<LocalShareActions> share = share_;
  // No settings pane starts the server here: the command is on the clipboard, and the user is
  // told so, since nothing else shows.
  if (!share->openRemoteLoginSettings())
    VoToasts::show(this, AppLocalizations::inEffect(this).text(links_texts::sshServerCommandCopied));
  try {
    QCoro::Task<void> refreshing = share->refresh();
    co_await std::move(refreshing);
  } catch (const std::exception&) {
    // Not reported: the state shown stays the last one known.
  }
}

QCoro::Task<void> LocalShareStatus::removeAuthorization() {
  if (!share_) co_return;
  // The services are read through this widget before the wait, while it surely exists; the
  // operation then runs on its own copies of the pointers.
  ProviderContainer& state = ProviderScope::of(this);
  const LifetimeGuard guard = viewGuard(this);
  QCoro::Task<LocalShareOutcome> removing =
      removeLocalShareAuthorization(share_, state.read(remoteAccessProvider), state.read(deviceSettingsProvider));
  const LocalShareOutcome outcome = co_await std::move(removing);
  // The removal has run to its end by now; without the view just the toast is left out.
  if (guard.gone()) co_return;
  VoToasts::show(this, localShareOutcomeText(AppLocalizations::inEffect(this), outcome));
}

}  // namespace quorindal
