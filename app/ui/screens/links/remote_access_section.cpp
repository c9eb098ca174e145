/*
 * Builds the settings section for remote access and keeps it in step with the account, the device
 * settings and the engine. The widgets are created once, mostly without text. Each change of a
 * followed source leads to apply(), where readInputs() gathers a snapshot in inputs_,
 * describeRemoteAccess() decides what is shown, and the result is written into the widgets. The
 * switches write to the device settings, whose change comes back through the same path. Services
 * are looked up again at each use instead of being kept as members.
 */
#include "ui/screens/links/remote_access_section.h"

#include "api/account_service.h"
#include "engine/engine_services.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/local_share_actions.h"
#include "ui/app/account_providers.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/second_factor.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_toasts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorindal {
namespace {

using namespace links_texts;

// Null for a widget outside any provider scope, which remoteServiceIn() accepts.
ProviderContainer* remoteStateOf(const QWidget* widget) {
  const ProviderScope* scope = ProviderScope::nearest(widget);
  return scope ? scope->container() : nullptr;
}

// Gives a borrowed pointer, or null when there is no container, the provider throws or it holds
// nothing. Callers therefore need one null check for all three cases, and must not delete what
// they get or keep it for later.
template <class T>
T* remoteServiceIn(ProviderContainer* state, const Provider<T>& provider) {
  if (!state) return nullptr;
  try {
    return state->read(provider).get();
  } catch (const std::exception&) {
    return nullptr;
  }
}

VoIcon downloadIcon() {
  // The shaft ends at (8, 11), where both strokes of the arrow head meet; the second row draws the
  // open tray around it.
  QPainterPath p;
  p.moveTo(8, 2), p.lineTo(8, 11), p.moveTo(4.5, 7.5), p.lineTo(8, 11), p.lineTo(11.5, 7.5);
  p.moveTo(2.5, 10.5), p.lineTo(2.5, 14), p.lineTo(13.5, 14), p.lineTo(13.5, 10.5);
  return VoIcon::drawing(p);
}

VoIcon copyIcon() {
  QPainterPath p;
  // The front sheet is a closed shape starting at 5.5. The back sheet is an open line that stops
  // at (3.5, 10.5) and (10.5, 3.5), short of the front one, so it looks covered.
  p.addRoundedRect(QRectF(5.5, 5.5, 8, 8), 1.5, 1.5);
  p.moveTo(3.5, 10.5), p.lineTo(2.5, 10.5), p.lineTo(2.5, 2.5), p.lineTo(10.5, 2.5), p.lineTo(10.5, 3.5);
  return VoIcon::drawing(p);
}

// A note in the small muted style, a small gap above it.
VoText* note(const QString& name) {
  auto* text = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }));
  text->setObjectName(name);
  return text;
}

VoButton* smallButton(const QString& name, std::function<void()> pressed) {
  auto* button = new VoButton(QString(), std::move(pressed), VoButtonVariant::secondary);
  button->setObjectName(name);
  button->setSmall(true);
  return button;
}

// The gap above is the box's own top margin, so it disappears together with the box when that is
// hidden.
QWidget* column(QWidget* parent = nullptr) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, settings::kNoteAbove, 0, 0);
  layout->setSpacing(settings::kNoteAbove);
  return box;
}

// Catching here lets the caller drop the task without awaiting it. The pointer is borrowed and is
// not used after the wait.
QCoro::Task<void> refreshShare(LocalShareActions* share) {
  try {
    QCoro::Task<void> refreshing = share->refresh();
    co_await std::move(refreshing);
  } catch (const std::exception&) {  // the share note shows what the refresh found
  }
}

}  // namespace

RemoteAccessSection::RemoteAccessSection(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("remote-access-section"));
  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);

  // Starts with no handler; apply() gives it one and takes it away again.
  remote_ = new VoSwitch(true, {}, QString(), QString());  // enabled while signed in, in apply()
  remote_->setObjectName(QStringLiteral("remote-access-switch"));
  lines->addWidget(remote_);
  mirror_ = new VoSwitch(
      true,
      [this](bool on) {
        if (auto* device = remoteServiceIn(remoteStateOf(this), deviceSettingsProvider)) device->setMirrorRemote(on);
      },
      QString(), QString());
  mirror_->setObjectName(QStringLiteral("remote-access-mirror"));
  // The gap above the mirror's switch is shown and hidden with it.
  mirrorRow_ = new QWidget;
  auto* mirrorLine = new QVBoxLayout(mirrorRow_);
  mirrorLine->setContentsMargins(0, settings::kGroupGap, 0, 0);
  mirrorLine->addWidget(mirror_);
  lines->addWidget(mirrorRow_);
  signIn_ = note(QStringLiteral("remote-access-sign-in"));
  lines->addSpacing(settings::kNoteAbove);
  lines->addWidget(signIn_);

  // Share note: no tmux, no SSH server, or the authorisation's progress.
  noMultiplexer_ = column();
  noMultiplexer_->setObjectName(QStringLiteral("remote-access-no-multiplexer"));
  noMultiplexer_->layout()->addWidget(note(QStringLiteral("remote-access-tmux-note")));
  // The button has two uses. An empty hint means the multiplexer can be installed from here; any
  // other hint is a command that the user has to run, so it is copied. The hint is read again at
  // the press, by the same rule apply() uses for the label and the icon.
  install_ = smallButton(QStringLiteral("remote-access-install-tmux"), [this] {
    LocalShareActions* share = remoteServiceIn(remoteStateOf(this), localShareProvider);
    if (!share) return;
    const QString hint = share->installMultiplexerHint();
    if (hint.isEmpty()) {
      installMultiplexer();
      return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(hint);
    VoToasts::show(this, AppLocalizations::inEffect(this).text(commandCopied));
  });
  // The cast is needed because QLayout::addWidget() takes no alignment; column() always makes a
  // QVBoxLayout.
  static_cast<QVBoxLayout*>(noMultiplexer_->layout())->addWidget(install_, 0, Qt::AlignLeft);
  lines->addWidget(noMultiplexer_);
  sshServer_ = column();
  sshServer_->setObjectName(QStringLiteral("remote-access-ssh-server"));
  sshServer_->layout()->addWidget(note(QStringLiteral("remote-access-ssh-server-note")));
  auto* setUp = smallButton(QStringLiteral("remote-access-open-remote-login"), [this] { openSshServerSetup(); });
  static_cast<QVBoxLayout*>(sshServer_->layout())->addWidget(setUp, 0, Qt::AlignLeft);
  lines->addWidget(sshServer_);
  shareNote_ = note(QStringLiteral("remote-access-share-note"));
  lines->addWidget(shareNote_);

  stateNote_ = note(QStringLiteral("remote-access-state"));
  lines->addSpacing(settings::kNoteAbove);
  lines->addWidget(stateNote_);
  totp_ = new SecondFactorRequiredNote(QString());
  lines->addSpacing(settings::kNoteAbove);
  lines->addWidget(totp_);

  follow(this, accountStatusProvider, [this](AccountStatus) { apply(); });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, [this](const DeviceSettings&) { apply(); });
  follow(this, engineProvider, [this](const std::shared_ptr<EngineServices>& engine) {
    // The capabilities' own observables, again with each new engine.
    for (QObject* old : findChildren<QObject*>(QStringLiteral("remote-access-watch"), Qt::FindDirectChildrenOnly))
      delete old;
    // This object is the context of the connections below. Deleting the previous one, found by its
    // name among the direct children, cuts the connections to the old engine's observables, so
    // they cannot pile up with each new engine.
    auto* watch = new QObject(this);
    watch->setObjectName(QStringLiteral("remote-access-watch"));
    // An engine may lack either capability, so each is connected on its own.
    if (engine && engine->remoteAccess) {
      connect(&engine->remoteAccess->state(), &NotifierSignals::changed, watch, [this] { apply(); });
      connect(&engine->remoteAccess->activeSessions(), &NotifierSignals::changed, watch, [this] { apply(); });
    }
    if (engine && engine->localShare) {
      connect(&engine->localShare->info(), &NotifierSignals::changed, watch, [this] { apply(); });
    }
    // Also runs without an engine, so that the section does not keep showing what the old one
    // reported.
    apply();
  });
  followLanguage(this, [this](const AppLocalizations&) { apply(); });
}

// Starts from a fresh value and assigns it whole at the end. What a missing service would have
// supplied is left at its default instead of keeping an earlier reading.
void RemoteAccessSection::readInputs() {
  ProviderContainer* state = remoteStateOf(this);
  RemoteAccessSectionInputs in;
  RemoteAccessActions* remote = remoteServiceIn(state, remoteAccessProvider);
  in.available = remote != nullptr;
  if (remote) {
    in.state = remote->state().value();
    in.activeSessions = remote->activeSessions().value();
    in.lastCloseCode = remote->lastCloseCode();
  }
  if (auto* status = remoteServiceIn(state, accountStatusProvider))
    in.signedIn = status->value() == AccountStatus::signedIn;
  if (auto* device = remoteServiceIn(state, deviceSettingsProvider)) {
    in.remoteAccess = device->settings().remoteAccess;
    in.mirrorRemote = device->settings().mirrorRemote;
  }
  if (LocalShareActions* share = remoteServiceIn(state, localShareProvider)) in.share = share->info().value();
  inputs_ = in;
}

void RemoteAccessSection::apply() {
  readInputs();
  const RemoteAccessSectionView view = describeRemoteAccess(inputs_);
  setVisible(view.shown);
  // A hidden section keeps its old texts; the next apply() that shows it sets them all.
  if (!view.shown) return;
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  remote_->setTexts(t.text(remoteAccess), t.text(remoteAccessDescription));
  remote_->setValue(inputs_.remoteAccess);
  // A handler makes the switch usable and an empty one disables it. It is exchanged only when that
  // has to change, not on each of the many calls of apply(). The handler looks the settings up at
  // the press, so it stays valid however long it is kept.
  if (view.switchEnabled != remote_->isSwitchEnabled()) {
    remote_->setOnChanged(view.switchEnabled ? std::function<void(bool)>([this](bool on) {
      if (auto* device = remoteServiceIn(remoteStateOf(this), deviceSettingsProvider)) device->setRemoteAccess(on);
    })
                                             : std::function<void(bool)>());
  }
  mirror_->setTexts(t.text(mirrorRemote), t.text(mirrorRemoteDescription));
  mirror_->setValue(inputs_.mirrorRemote);
  mirrorRow_->setVisible(view.mirrorShown);
  signIn_->setText(t.text(signInToTurnOn));
  signIn_->setVisible(view.signInNote);

  // The note is found by its type, here and for the SSH server box below. Another VoText placed
  // ahead of it in the box would receive this text instead.
  noMultiplexer_->findChild<VoText*>()->setText(t.text(installTmuxNote));
  const LocalShareActions* share = remoteServiceIn(remoteStateOf(this), localShareProvider);
  const QString hint = share ? share->installMultiplexerHint() : QString();
  // With the hint "apt install tmux" the label offers to copy that command and the copy icon is
  // set; with no hint it offers the installation, with the download icon.
  install_->setLabel(hint.isEmpty() ? t.text(installTmux) : t.text(copyCommand, {{"command", hint}}));
  install_->setIcon(hint.isEmpty() ? downloadIcon() : copyIcon());
  // Copying is possible at any time, while an installation that is still running blocks a second
  // press.
  install_->setEnabled(hint.isEmpty() ? !installing_ : true);
  noMultiplexer_->setVisible(view.share == ShareNote::noMultiplexer);
  sshServer_->findChild<VoText*>()->setText(t.text(sshServerOff));
  sshServer_->findChild<VoButton*>()->setLabel(t.text(openRemoteLogin));
  sshServer_->findChild<VoButton*>()->setIcon(copyIcon());
  sshServer_->setVisible(view.share == ShareNote::sshServerOff);
  // Every share note other than cannotWrite selects the authorizing text, but the next statement
  // shows the label for just these two.
  shareNote_->setText(view.share == ShareNote::cannotWrite ? t.text(cannotWriteAuthorizedKeys)
                                                           : t.text(authorizingDevices));
  shareNote_->setVisible(view.share == ShareNote::cannotWrite || view.share == ShareNote::authorizing);

  stateNote_->setText(remoteAccessStateText(t, inputs_.state, inputs_.activeSessions, inputs_.lastCloseCode));
  // The state text and the second factor note exclude each other: with stateShown and totpNote
  // both true, only the note appears.
  stateNote_->setVisible(view.stateShown && !view.totpNote);
  totp_->setMessage(t.text(remoteAccessNeedsTotp));
  totp_->setVisible(view.stateShown && view.totpNote);
}

void RemoteAccessSection::openSshServerSetup() {
  ProviderContainer* state = remoteStateOf(this);
  LocalShareActions* share = remoteServiceIn(state, localShareProvider);
  if (!share) return;
  // No settings pane starts the SSH server here: the command that does is on the clipboard.
  if (!share->openRemoteLoginSettings()) VoToasts::show(this, AppLocalizations::inEffect(this).text(commandCopied));
  // Not awaited: a changed state arrives through the info observable, which calls apply(). The
  // refresh starts right after the settings open or the command is copied, without waiting for the
  // user to finish there.
  refreshShare(share);
}

QCoro::Task<void> RemoteAccessSection::installMultiplexer() {
  LocalShareActions* share = remoteServiceIn(remoteStateOf(this), localShareProvider);
  // installing_ keeps a second installation from starting while one is waiting.
  if (!share || installing_) co_return;
  // The section can be destroyed during the installation, so the guard is taken while it still
  // exists.
  const LifetimeGuard guard = life_.guard();
  installing_ = true;
  // Shows the button as disabled before the wait begins.
  apply();
  bool installed = false;
  try {
    QCoro::Task<bool> installing = share->installMultiplexer();
    // An exception leaves installed false, so it ends in the same toast as an installation that
    // reports failure.
    installed = co_await std::move(installing);
  } catch (const std::exception&) {
  }
  // Must be the first step after the wait, as everything below uses members of the section.
  if (guard.gone()) co_return;
  // Cleared before apply(), which would otherwise leave the install button disabled.
  installing_ = false;
  apply();
  VoToasts::show(this, AppLocalizations::inEffect(this).text(installed ? tmuxInstalled : installFailed));
}

}  // namespace quorindal
