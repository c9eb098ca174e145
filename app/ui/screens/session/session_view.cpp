/*
 * Lays out one session as a pane: a header, a column of banners, a stacked area with the terminal,
 * the failed panel or the closed text, and a compose bar below. The constructor builds the widgets
 * first and connects the session, settings, language and theme afterwards, since the functions
 * those run reach into the widgets. Each apply function reads the present state afresh, so it can
 * be run again after any change. Switching to direct input goes the long way round, through the
 * device setting, which then comes back to applyInputMode.
 */
#include "ui/screens/session/session_view.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/session_linker.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/device_settings.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/ai/ai_icons.h"
#include "ui/screens/ai/ai_texts.h"
#include "ui/screens/files/files_icons.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_badge.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/links/local_share_bar.h"
#include "ui/screens/session/compose_bar.h"
#include "ui/screens/session/compose_history.h"
#include "ui/screens/session/kept_sessions_banner.h"
#include "ui/screens/session/reconnect_banner.h"
#include "ui/screens/session/session_link_chrome.h"
#include "ui/screens/session/session_metrics.h"
#include "ui/screens/session/session_texts.h"
#include "ui/screens/session/session_view_menu.h"
#include "ui/screens/session/terminal/terminal_drop_target.h"
#include "ui/screens/session/terminal/terminal_pane.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/shell/other_device_sessions.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/enum_labels.h"
#include "ui/util/link_status_text.h"
#include "ui/widgets/signal_line.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_banner.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// Limit on the distance between press and release, counted as horizontal plus vertical pixels. A
// move of 6 and 3 makes 9 and is a tap; 6 and 4 makes 10 and is not.
constexpr int kSessionTapSlop = 10;

const Text kMore{"session.more", "More", "Plus"};
const Text kFiles{"session.files", "Files", "Fichiers"};
// The short form for the header's badge. The sentence for the terminate question is
// session_texts::alsoOpenOn, under a key of its own.
const Text kAlsoOpenOn{"session.alsoOpenOnBadge", "also open on {devices}", "aussi ouvert sur {devices}"};
// The panel does not know when the recorded key was first seen: "?" stands for that date.
const Text kKeyChanged{"session.keyChangedSentence", "The key of {endpoint} does not match the one recorded on ?.",
                       "La clé de {endpoint} ne correspond pas à celle enregistrée le ?."};

// Plain text matters because titles and endpoints are shown here: by default a QLabel guesses the
// format and would render a name that looks like markup. The object name is what the style sheets
// and findChild in restyle go by.
QLabel* plainLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// Strips the user and the port from an endpoint: "user@box:22" gives "box", and "user@[v6]:22"
// gives "[v6]" with its brackets. A bare "box" comes back unchanged.
QString sessionAddressOf(const QString& endpoint) {
  QString rest = endpoint;
  const qsizetype at = rest.indexOf(QLatin1Char('@'));
  if (at >= 0) rest = rest.mid(at + 1);
  // A bracketed address has colons of its own, so it is cut at the closing bracket before the
  // search for a port. Without a closing bracket the rest is returned whole.
  if (rest.startsWith(QLatin1Char('['))) {
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    return close < 0 ? rest : rest.left(close + 1);
  }
  const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
  return colon < 0 ? rest : rest.left(colon);
}

SessionView::SessionView(std::shared_ptr<TerminalSession> session, bool primary, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), primary_(primary) {
  // The session's id in the name tells the panes of different sessions apart.
  setObjectName(QStringLiteral("pane-") + session_->id());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Needs session_ to be set already, as the header's content depends on whether the session is
  // local.
  header_ = buildHeader();
  column->addWidget(header_);

  auto* bannerHost = new QWidget(this);
  bannerHost->setObjectName(QStringLiteral("session-banners"));
  banners_ = new QVBoxLayout(bannerHost);
  banners_->setContentsMargins(0, 0, 0, 0);
  banners_->setSpacing(0);
  // Made without text; applyLink writes the sentence, as it depends on the language and the
  // endpoint.
  connecting_ = new VoBanner(QString(), VoIcon(VoGlyph::info), std::nullopt, {}, VoBannerTone::neutral, bannerHost);
  connecting_->setObjectName(QStringLiteral("connecting-banner"));
  banners_->addWidget(connecting_);
  // The banner is made without a parent. Adding it to this layout gives it one, and from then on
  // its own updates can show it.
  banners_->addWidget(makeSessionReconnectBanner(session_, Clock::system()));
  const auto local = std::dynamic_pointer_cast<LocalTerminalSession>(session_);
  // applyNoMultiplexer dereferences the host id and relies on this test: the banner exists only if
  // the session has one. For other sessions noMultiplexer_ stays null.
  if (session_->hostId() && !local) {
    // A shell without tmux on one of the user's own computers: it will not survive a drop.
    noMultiplexer_ =
        new VoBanner(QString(), VoIcon(VoGlyph::info), std::nullopt, {}, VoBannerTone::neutral, bannerHost);
    noMultiplexer_->setObjectName(QStringLiteral("no-multiplexer-banner"));
    noMultiplexer_->setVisible(false);
    banners_->addWidget(noMultiplexer_);
    // Whether the host counts as one of the user's computers is looked up through the providers,
    // so a change in the vault's content or status needs a fresh look.
    follow(noMultiplexer_, vaultRevisionProvider, [this](qint64) { applyNoMultiplexer(); });
    follow(noMultiplexer_, vaultStatusProvider, [this](VaultStatus) { applyNoMultiplexer(); });
    banners_->addWidget(new KeptSessionsBanner(session_, bannerHost));
  }
  if (local) banners_->addWidget(new LocalShareBar(local, bannerHost));
  column->addWidget(bannerHost);

  auto* areaHost = new QWidget(this);
  area_ = new QStackedLayout(areaHost);
  pane_ = new TerminalPane(session_, primary_, areaHost);
  pane_->setOverlay(makeSessionConnectOverlay(session_));
  // Lets eventFilter see the terminal's focus and mouse events before the terminal does. The
  // filter compares against pane_->view(), so pane_ must be set by now.
  pane_->view()->installEventFilter(this);
  // Desktop files dropped on the terminal: typed paths on a local one, an explanation elsewhere.
  dropTarget_ = new TerminalDropTarget(session_, pane_, areaHost);
  // The first widget added to a QStackedLayout becomes the current one, so the terminal is in
  // front until applyLink chooses.
  area_->addWidget(dropTarget_);
  failed_ = buildFailedPanel();
  area_->addWidget(failed_);
  closed_ = plainLabel(areaHost, QStringLiteral("session-closed"));
  closed_->setAlignment(Qt::AlignCenter);
  area_->addWidget(closed_);
  column->addWidget(areaHost, 1);
  // The callback holds its own share of the session rather than reaching it through the view.
  compose_ = new ComposeBar([session = session_](const QString& text) { session->sendText(text); },
                            [this] { switchToDirectInput(); }, primary_, false, this);
  compose_->setSecretInput([session = session_] { return composeInputIsSecret(*session); });
  // Hidden until applyInputMode finds composition in force.
  compose_->setVisible(false);
  column->addWidget(compose_);

  // With the view as context object, Qt drops these connections when the view is destroyed, even
  // if the session lives on elsewhere.
  connect(session_.get(), &TerminalSession::linkChanged, this, [this] { applyLink(); });
  connect(session_.get(), &TerminalSession::persistenceChanged, this, [this] { applyPersistence(); });
  // The title appears in two places, the header and the text of the no-multiplexer banner, and
  // both must follow a rename.
  connect(session_.get(), &TerminalSession::customNameChanged, this, [this] {
    title_->setText(session_->title());
    applyNoMultiplexer();
  });
  connect(session_.get(), &TerminalSession::alsoOpenOnChanged, this, [this] { applyAlsoOpenOn(); });
  // The link, persistence and device texts mix words with session state, so they are rebuilt by
  // their apply functions instead of being set here.
  followLanguage(this, [this](const AppLocalizations& t) {
    closed_->setText(t.text(session_texts::sessionClosed));
    applyLink();
    applyPersistence();
    applyAlsoOpenOn();
  });
  // An unset mode is direct here.
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, [this](const DeviceSettings& settings) {
    // Only the wish is stored; applyInputMode decides whether this screen can honour it.
    composeMode_ = settings.inputMode == TerminalInputMode::composition;
    applyInputMode();
  });
  // The theme also says whether the screen is a touch one, so the input mode is worked out again
  // along with the styling.
  voWatch(this, [this] {
    restyle();
    applyInputMode();
  });
  restyle();
}

// Fills the header from left to right. A local terminal gets its own subtitle and has no links
// badge, link button or files button, so linkButton_ can be null afterwards.
QWidget* SessionView::buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("session-header"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(session_ui::kHeaderLeft, 0, session_ui::kHeaderRight, 0);
  row->setSpacing(session_ui::kHeaderGap);
  title_ = plainLabel(header, QStringLiteral("session-title"));
  title_->setText(session_->title());
  endpoint_ = plainLabel(header, QStringLiteral("session-endpoint"));
  endpoint_->setText(session_->endpoint());
  persistence_ = plainLabel(header, QStringLiteral("session-persistence"));
  linkText_ = plainLabel(header, QStringLiteral("session-link"));
  // With an ignored width policy a label's text no longer sets a minimum width, so a long title or
  // endpoint is cut off instead of forcing the pane wider. The stretch factors below then share
  // out the room.
  for (QLabel* label : {title_, endpoint_, linkText_})
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_, 2);
  if (auto local = std::dynamic_pointer_cast<LocalTerminalSession>(session_)) {
    // Hidden rather than left out, because restyle sets the font of endpoint_ for every kind of
    // session.
    endpoint_->setVisible(false);
    row->addWidget(new LocalTerminalSubtitle(local, header), 1);
  } else {
    row->addWidget(endpoint_, 1);
  }
  // Fixed in both directions, so the label's border hugs its text and does not stretch with the
  // row.
  persistence_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(persistence_, 0, Qt::AlignVCenter);
  alsoOpen_ = plainLabel(header, QStringLiteral("session-also-open"));
  alsoOpen_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(alsoOpen_, 0, Qt::AlignVCenter);
  row->addSpacing(4);
  // The link area: the signal line and the state in words.
  auto* link = new QWidget(header);
  link->setObjectName(QStringLiteral("session-link-area"));
  auto* linkRow = new QHBoxLayout(link);
  linkRow->setContentsMargins(0, 0, 0, 0);
  linkRow->setSpacing(8);
  signal_ = new SignalLine(session_->state(), 2, link);
  linkRow->addWidget(signal_, 1, Qt::AlignVCenter);
  linkText_->setParent(link);
  // The text has three times the stretch of the signal line, but stops growing at this width.
  linkText_->setMaximumWidth(session_ui::kLinkTextWidth);
  linkRow->addWidget(linkText_, 3);
  row->addWidget(link, 1);
  // Links: the badge of the session's links and the Link button, where a linker exists; a
  // local terminal has neither.
  if (!dynamic_cast<LocalTerminalSession*>(session_.get())) {
    linksBadge_ = new LinksBadge(session_, 0, header);
    row->addWidget(linksBadge_, 0, Qt::AlignVCenter);
    linkButton_ = new VoIconButton(links_icons::addLink(), QString(), [this] { showLinkSheet(this, session_); });
    linkButton_->setObjectName(QStringLiteral("session-link-button"));
    // Stays hidden until the provider delivers a linker.
    linkButton_->setVisible(false);
    row->addWidget(linkButton_);
    // The answer is kept in hasLinker_ because applyLinkButton also runs on link changes, when no
    // linker is passed in.
    follow(this, sessionLinkerProvider, [this](const std::shared_ptr<SessionLinker>& linker) {
      hasLinker_ = linker != nullptr;
      applyLinkButton();
    });
  }
  // The files panel of the shown session; a local terminal has none.
  VoIconButton* files = nullptr;
  if (!dynamic_cast<LocalTerminalSession*>(session_.get())) {
    // The scope is looked up at the press, not when the button is built. With no scope or no
    // container the press does nothing.
    files = new VoIconButton(files_icons::folder(), QString(), [this] {
      if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
        scope->container()->read(navProvider)->toggleSftp();
    });
    files->setObjectName(QStringLiteral("session-files"));
    row->addWidget(files);
  }
  // The assistant beside this session; on the primary view only.
  assistant_ = new VoIconButton(ai_icons::sparkle(), QString(), [this] {
    if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
      scope->container()->read(navProvider)->toggleAssistant();
  });
  assistant_->setObjectName(QStringLiteral("session-assistant"));
  row->addWidget(assistant_);
  // The action is read at the press, so setCloseSplitAction can supply or replace it after the
  // header is built.
  closeSplit_ = new VoIconButton(VoIcon(VoGlyph::unfold), QString(), [this] {
    if (closeSplitAction_) closeSplitAction_();
  });
  closeSplit_->setObjectName(QStringLiteral("session-close-split"));
  closeSplit_->setVisible(false);
  row->addWidget(closeSplit_);
  // Made without a handler and given one in the next step, because the handler needs this very
  // pointer to place the menu at the button's bottom left corner. Capturing it in its own
  // initialiser would copy an unset value.
  auto* more = new VoIconButton(VoIcon(VoGlyph::more), QString(), {});
  more->setOnPressed(
      [this, more] { showSessionViewMenu(this, session_, more->mapToGlobal(QPoint(0, more->height()))); });
  more->setObjectName(QStringLiteral("session-more"));
  row->addWidget(more);
  auto* close = new VoIconButton(VoIcon(VoGlyph::close), QString(), [this] { closeSessionFromView(this, session_); });
  close->setObjectName(QStringLiteral("session-close"));
  row->addWidget(close);
  followLanguage(header, [this, files, more, close](const AppLocalizations& t) {
    // Null for a local terminal, like linkButton_ in the next line.
    if (files) files->setTip(t.text(kFiles));
    if (linkButton_) linkButton_->setTip(t.text(links_texts::linkMenu));
    assistant_->setTip(t.text(ai_texts::assistant));
    more->setTip(t.text(kMore));
    close->setTip(t.text(session_texts::close));
    closeSplit_->setTip(t.text(session_texts::close));
  });
  return header;
}

// Builds the card for a failed session. The endpoint, heading and button labels are set here; the
// status, the key sentence and the retry button's visibility are left to applyLink, as they depend
// on how the session failed.
QWidget* SessionView::buildFailedPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("session-failed"));
  auto* outer = new QVBoxLayout(panel);
  outer->addStretch(1);
  auto* box = new QWidget(panel);
  box->setMaximumWidth(session_ui::kFailedCardWidth);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(session_ui::kFailedCardPadding, session_ui::kFailedCardPadding,
                             session_ui::kFailedCardPadding, session_ui::kFailedCardPadding);
  column->setSpacing(0);
  failedMark_ = new SignalMark(64, 2, std::nullopt, box);
  auto* heading = plainLabel(box, QStringLiteral("session-failed-title"));
  failedStatus_ = plainLabel(box, QStringLiteral("session-failed-status"));
  failedStatus_->setWordWrap(true);
  auto* endpoint = plainLabel(box, QStringLiteral("session-failed-endpoint"));
  endpoint->setText(session_->endpoint());
  failedKey_ = plainLabel(box, QStringLiteral("session-failed-key"));
  failedKey_->setWordWrap(true);
  auto* buttons = new QHBoxLayout();
  // The task reconnectNow returns is not awaited. A QCoro task goes on running after its object is
  // dropped, so the attempt continues on its own.
  auto* retry = new VoButton(
      QString(), [session = session_] { session->reconnectNow(); }, VoButtonVariant::primary, box);
  auto* close = new VoButton(
      QString(), [session = session_] { session->close(); }, VoButtonVariant::secondary, box);
  retry->setObjectName(QStringLiteral("session-retry"));
  close->setObjectName(QStringLiteral("session-failed-close"));
  retry_ = retry;
  buttons->setSpacing(8);
  buttons->addWidget(retry);
  buttons->addWidget(close);
  buttons->addStretch(1);
  column->addWidget(failedMark_);
  column->addSpacing(16);
  column->addWidget(heading);
  column->addSpacing(8);
  column->addWidget(failedStatus_);
  column->addSpacing(4);
  column->addWidget(endpoint);
  // A widget instead of plain spacing, so the gap can be hidden together with failedKey_ and
  // leaves no hole in the card.
  failedKeyGap_ = new QWidget(box);
  failedKeyGap_->setFixedHeight(session_ui::kFailedKeyGap);
  column->addWidget(failedKeyGap_);
  column->addWidget(failedKey_);
  column->addSpacing(16);
  column->addLayout(buttons);
  auto* centred = new QHBoxLayout();
  centred->addStretch(1);
  // Stretches of 1, 4 and 1 centre the card: 600 available pixels give it 400, with 100 on each
  // side. On a wide pane its maximum width takes over and the sides get the rest.
  centred->addWidget(box, 4);
  centred->addStretch(1);
  outer->addLayout(centred);
  outer->addStretch(1);
  followLanguage(panel, [heading, retry, close](const AppLocalizations& t) {
    heading->setText(t.text(session_texts::sessionInterrupted));
    retry->setLabel(t.text(session_texts::retry));
    close->setLabel(t.text(session_texts::close));
  });
  return panel;
}

// The primary view alone offers the assistant and may take the focus by itself. The repaint is for
// the left border, which paintEvent draws only on a view that is not primary.
void SessionView::setPrimary(bool primary) {
  primary_ = primary;
  assistant_->setVisible(primary);
  pane_->setAutofocus(primary && !composition_);
  update();
}

void SessionView::applyInputMode() {
  // Composition is for touch screens: a keyboard at a desk types into the terminal.
  const bool composition = composeMode_ && Vo::of(this).touch();
  if (composition == composition_) return;  // other settings changed: the focus stays where it is
  composition_ = composition;
  compose_->setVisible(composition_);
  // While composing, the terminal must not take the focus, or typing would bypass the compose bar.
  pane_->setAutofocus(primary_ && !composition_);
}

// Changes the device setting, not composition_. The settings callback from the constructor then
// brings the change back, so other views that follow the setting switch as well.
void SessionView::switchToDirectInput() {
  ProviderScope::of(this).read(deviceSettingsProvider)->setInputMode(TerminalInputMode::direct);
}

// An empty function takes the button away again.
void SessionView::setCloseSplitAction(std::function<void()> action) {
  closeSplitAction_ = std::move(action);
  closeSplit_->setVisible(bool(closeSplitAction_));
}

void SessionView::applyLink() {
  // One copy of the status serves the whole function, so the text, signal line, banner and panel
  // agree with each other.
  const LinkStatus status = session_->link();
  const AppLocalizations& l10n = AppLocalizations::inEffect(this);
  linkText_->setText(linkStatusText(l10n, status));
  signal_->setState(status.state);
  // Only attempt 0 counts as a first connection. From attempt 1 on this banner stays hidden, and
  // showing retries is left to the reconnect banner.
  const bool firstAttempt = status.state == LinkState::connecting && status.attempt == 0;
  connecting_->message()->setText(l10n.text(session_texts::connectingTo, {{"endpoint", session_->endpoint()}}));
  connecting_->setVisible(firstAttempt);
  switch (status.state) {
    case LinkState::failed: {
      // The reason is compared as an exact string, and any other failure keeps the retry button
      // and hides the key sentence with its gap.
      const bool keyChanged = status.reason == QStringLiteral("host_key_changed");
      failedStatus_->setText(linkStatusText(l10n, status));
      failedKey_->setText(l10n.text(kKeyChanged, {{"endpoint", session_->endpoint()}}));
      failedKey_->setVisible(keyChanged);
      failedKeyGap_->setVisible(keyChanged);
      // A changed key offers no retry: the session will not reconnect until the key is forgotten.
      retry_->setVisible(!keyChanged);
      area_->setCurrentWidget(failed_);
      break;
    }
    case LinkState::closed:
      area_->setCurrentWidget(closed_);
      break;
    // Every state but failed and closed keeps the terminal in front, so its content stays in view
    // during a reconnect, with the progress overlay on top when there is progress to show.
    default:
      area_->setCurrentWidget(dropTarget_);
  }
  // Text can be composed in any state, but is sent only while connected.
  compose_->setSendEnabled(status.state == LinkState::connected);
  applyLinkButton();
}

// Visibility follows the linker and the enabled state follows the link, so a session that drops
// keeps its button, greyed, and the header does not shift.
void SessionView::applyLinkButton() {
  if (!linkButton_) return;
  linkButton_->setVisible(hasLinker_);
  linkButton_->setEnabled(session_->link().state == LinkState::connected);
}

void SessionView::applyPersistence() {
  const ActivePersistence persistence = session_->persistence();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  switch (persistence) {
    case ActivePersistence::tmux:
    case ActivePersistence::screen:
      persistence_->setText(activePersistenceLabel(t, persistence));
      break;
    case ActivePersistence::none:
      persistence_->setText(t.text(session_texts::noPersistence));
      break;
    case ActivePersistence::unknown:
      // Nothing is claimed before the persistence is known: the label is emptied and hidden below.
      persistence_->clear();
  }
  persistence_->setVisible(persistence != ActivePersistence::unknown);
  // The banner depends on the same value, so it is brought up to date here too.
  applyNoMultiplexer();
}

// Shows the banner only if the shell is known to have no persistence and the host has a presence.
// An unknown persistence does not count as none.
void SessionView::applyNoMultiplexer() {
  if (!noMultiplexer_) return;
  const ProviderScope* scope = ProviderScope::nearest(this);
  // The scope and its container are tested first, since the presence lookup dereferences the
  // container.
  const bool shown = scope && scope->container() && session_->persistence() == ActivePersistence::none &&
                     presenceOfHost(*scope->container(), *session_->hostId()) != nullptr;
  if (shown) {
    noMultiplexer_->message()->setText(
        AppLocalizations::inEffect(this).text(session_texts::noMultiplexerOn, {{"title", session_->title()}}));
  }
  noMultiplexer_->setVisible(shown);
}

// The badge and the header's colours come from the same list. The badge is set here, and the
// repaint lets paintEvent read the list again.
void SessionView::applyAlsoOpenOn() {
  const QStringList devices = session_->alsoOpenOn();
  alsoOpen_->setText(
      AppLocalizations::inEffect(this).text(kAlsoOpenOn, {{"devices", devices.join(QStringLiteral(", "))}}));
  alsoOpen_->setVisible(!devices.isEmpty());
  update();
}

// Applies fonts, colours and the header's height from the theme in effect. It touches the header,
// the failed panel and the closed text, so all three must exist before its first call.
void SessionView::restyle() {
  const Vo vo = Vo::of(this);
  header_->setFixedHeight(vo.space.sessionHeader());
  title_->setFont(vo.type.bodyStrong().withWeight(600).font());
  QFont small = vo.type.ui(vo.type.sizeSm()).font();
  for (QLabel* label : {endpoint_, linkText_, persistence_, alsoOpen_}) label->setFont(small);
  const QString ink = vo.colors.ink.name();
  const QString muted = vo.colors.inkMuted.name();
  // The rules with an object name are more specific than the plain QLabel rule, so the endpoint
  // and link text turn muted while the title keeps the ink colour.
  header_->setStyleSheet(
      QStringLiteral("QLabel { color: %1; } QLabel#session-endpoint, QLabel#session-link { color: %2; }"
                     " QLabel#session-persistence, QLabel#session-also-open { color: %2; border: 1px solid %3;"
                     " border-radius: 3px; padding: 0 6px; }")
          .arg(ink, muted, vo.colors.line.name()));
  failed_->setStyleSheet(QStringLiteral("QWidget#session-failed { background: %1; } QLabel { color: %2; }"
                                        " QLabel#session-failed-status { color: %3; }"
                                        " QLabel#session-failed-endpoint, QLabel#session-failed-key { color: %4; }")
                             .arg(vo.colors.background.name(), ink, vo.colors.danger.name(), muted));
  failed_->setAttribute(Qt::WA_StyledBackground);
  // This heading and the endpoint below have no member and are found by object name, so the names
  // must match those given in buildFailedPanel.
  failed_->findChild<QLabel*>(QStringLiteral("session-failed-title"))->setFont(vo.type.ui(17).withWeight(600).font());
  failedStatus_->setFont(vo.type.ui(vo.type.sizeBase()).font());
  failed_->findChild<QLabel*>(QStringLiteral("session-failed-endpoint"))
      ->setFont(vo.type.mono(vo.type.sizeSm(), vo.colors.inkMuted).font());
  failedKey_->setFont(vo.type.bodyMuted().font());
  failedMark_->setColor(vo.colors.danger);
  closed_->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
  update();
}

// Watches the terminal without taking anything from it: the event goes on to the base class, so a
// press that counts here still reaches the terminal.
bool SessionView::eventFilter(QObject* watched, QEvent* event) {
  // A press is handled as well as a focus change, because pressing a terminal that already has the
  // focus brings no FocusIn.
  if (watched == pane_->view() && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
    if (focusAction_) focusAction_();
  }
  // A tap on the connected terminal in composition mode asks for the keyboard: direct input.
  if (watched == pane_->view() && event->type() == QEvent::MouseButtonPress) {
    // Kept in screen coordinates, so the distance stays right even if the view moves between press
    // and release.
    tapAt_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  } else if (watched == pane_->view() && event->type() == QEvent::MouseButtonRelease && composition_ &&
             session_->state() == LinkState::connected &&
             (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - tapAt_).manhattanLength() <
                 kSessionTapSlop) {
    // Reached only in composition mode, on a connected session, and with a release close enough to
    // the press. A longer drag, such as a selection, leaves the mode alone.
    switchToDirectInput();
  }
  return QWidget::eventFilter(watched, event);
}

void SessionView::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  // The header's surface and its bottom border; mirrored entries' colours while the session is
  // also open on another device.
  const bool elsewhere = !session_->alsoOpenOn().isEmpty();
  // The header's own style sheet colours only its labels, so this fill from the parent shows
  // through behind them.
  painter.fillRect(header_->geometry(), elsewhere ? vo.colors.remote() : vo.colors.surface);
  // QRect::bottom() is the last row inside the rectangle: a header 48 high at the top ends at row
  // 47, so the line lies within the header and covers nothing below it.
  painter.fillRect(QRect(0, header_->geometry().bottom(), width(), 1),
                   elsewhere ? vo.colors.remoteLine() : vo.colors.line);
  // The split partner's left border.
  if (!primary_) painter.fillRect(QRect(0, header_->geometry().bottom(), 1, height()), vo.colors.line);
}

}  // namespace quorindal
