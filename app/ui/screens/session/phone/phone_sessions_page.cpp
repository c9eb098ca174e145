/*
 * Shows the sessions of the narrow layout, either as one list or as the pager of the opened
 * session. The page picks between the two from the navigation state, the open sessions and its own
 * visibility, and asks its view switcher which one is up instead of remembering it. The list
 * follows its providers and rebuilds itself on a change, reusing the rows of open sessions by id
 * and making the other rows anew. A tap on an open session only changes the navigation state; the
 * page follows that state and brings up the pager. A separate placeholder view for having no
 * session leads to the library.
 */
#include "ui/screens/session/phone/phone_sessions_page.h"

#include "core/clock.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/account_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/remembered_sessions.h"
#include "ui/app/reopen_remembered_session.h"
#include "ui/screens/session/phone/phone_pager.h"
#include "ui/screens/session/phone/phone_texts.h"
#include "ui/shell/handoff_actions.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/kept_session_list.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/rail_kept_entry.h"
#include "ui/shell/rail_other_device_entry.h"
#include "ui/shell/rail_remembered_entry.h"
#include "ui/shell/shell_navigation.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/discard_widget.h"
#include "ui/util/link_status_text.h"
#include "ui/widgets/signal_line.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_empty_state.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_view_switcher.h"
#include "vault/host_item.h"
#include "vault/live_session_item.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {

namespace {

const AppLocalizations& pageL10n(const QWidget* widget) { return AppLocalizations::inEffect(widget); }

// The text is fixed when the heading is made, so another language reaches it through a rebuild of
// the list.
VoText* groupHeading(const QString& text) {
  auto* heading = new VoText(text, [](const Vo& vo) { return vo.type.label(); });
  heading->setContentsMargins(16, 24, 16, 4);
  heading->setObjectName(QStringLiteral("phone-group"));
  return heading;
}

// `view` should be a widget that outlives the row that was tapped: a refresh may discard that row
// while the question is open, which is why the list passes itself. The kept session is taken by
// value for the same reason.
QCoro::Task<void> terminateKept(QWidget* view, KeptSession kept) {
  const LifetimeGuard guard = viewGuard(view);
  QCoro::Task<bool> asking =
      confirmVo(view, {wordsOf(shell_texts::cancel), wordsOf(shell_texts::terminate),
                       wordsOf(shell_texts::terminateSessionTitle), wordsOf(shell_texts::terminateSessionBody)});
  const bool confirmed = co_await std::move(asking);
  // The view is used again for the action context below, so the guard has to be checked before
  // that.
  if (guard.gone() || !confirmed) co_return;
  QCoro::Task<std::optional<KeptTerminateOutcome>> ending =
      terminateKeptSession(sessionActionContext(view), std::move(kept));
  co_await std::move(ending);
}

}  // namespace

// --- PhoneSessionRow

PhoneSessionRow::PhoneSessionRow(TerminalSessionPtr session, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)) {
  setObjectName(QStringLiteral("phone-row-") + session_->id());
  setFixedHeight(kHeight);
  setShowFocusRing(false);
  auto* column = new QVBoxLayout(this);
  // The bottom margin is one pixel larger than the top one; the row's last pixel line holds the
  // divider drawn in `paintContent`.
  column->setContentsMargins(16, 10, 8, 11);
  column->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  title_ = new VoText(session_->title(), [](const Vo& vo) { return vo.type.bodyStrong(); });
  title_->setObjectName(QStringLiteral("phone-row-title"));
  top->addWidget(title_);
  top->addSpacing(8);
  endpoint_ =
      new VoText(session_->endpoint(), [](const Vo& vo) { return vo.type.ui(vo.type.sizeSm(), vo.colors.inkMuted); });
  // With an ignored size hint a long endpoint cannot widen the row; it takes the width that the
  // title and the close button leave.
  endpoint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  top->addWidget(endpoint_, 1);
  top->addSpacing(8);
  // The callback holds the session weakly, so the button does not add an owner; a tap after the
  // session is gone does nothing.
  const std::weak_ptr<TerminalSession> weak = session_;
  close_ = new VoIconButton(VoGlyph::close, QString(), [weak] {
    if (const auto alive = weak.lock()) alive->close();  // at once, without asking
  });
  close_->setObjectName(QStringLiteral("phone-row-close"));
  close_->setSide(28);
  close_->setIconSize(16);
  top->addWidget(close_);
  column->addLayout(top);
  column->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(12);
  signal_ = new SignalLine(session_->state(), 2, this);
  bottom->addWidget(signal_, 1, Qt::AlignVCenter);
  link_ = new VoText(QString(), [](const Vo& vo) { return vo.type.ui(11, vo.colors.inkMuted); });
  link_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bottom->addWidget(link_, 1);
  column->addLayout(bottom);

  const QString id = session_->id();
  // Only the navigation state changes here. The page follows it and shows the pager, so the row
  // needs no knowledge of the page around it.
  setOnTap([this, id] { ProviderScope::of(this).read(navProvider)->openSession(id); });
  // The visible title and the label for assistive technology both come from the session's title
  // and have to change together. With `this` as the context object Qt drops the connection when
  // the row is destroyed.
  connect(session_.get(), &TerminalSession::customNameChanged, this, [this] {
    title_->setText(session_->title());
    setSemanticLabel(session_->title());
  });
  connect(session_.get(), &TerminalSession::linkChanged, this, &PhoneSessionRow::applyLink);
  setSemanticLabel(session_->title());
  // The close tip and the link status are the row's only translated texts, so both are set again
  // here.
  followLanguage(this, [this](const AppLocalizations& t) {
    close_->setTip(t.text(phone_texts::close));
    applyLink();
  });
}

QSize PhoneSessionRow::sizeHint() const { return {360, kHeight}; }

// Runs on a link change and on a language change, because the status text depends on both. State
// and text are read in the same call so that the line and the words agree.
void PhoneSessionRow::applyLink() {
  signal_->setState(session_->state());
  link_->setText(linkStatusText(pageL10n(this), session_->link()));
}

void PhoneSessionRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo vo = this->vo();
  if (state.pressed) painter.fillRect(rect(), vo.colors.pressed());
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
}

// --- PhoneSessionList

PhoneSessionList::PhoneSessionList(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("phone-list"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new QWidget(this);
  header_->setObjectName(QStringLiteral("phone-list-header"));
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(16, 8, 8, 9);
  headerRow->setSpacing(12);
  auto* title = new VoText(QString(), [](const Vo& vo) {
    VoTextStyle style = vo.type.ui(17, std::nullopt, 600);
    style.lineHeight = 1.25;
    return style;
  });
  title->setObjectName(QStringLiteral("phone-list-title"));
  headerRow->addWidget(title);
  headerRow->addWidget(new CommandField(false), 1);
  column->addWidget(header_);

  auto* bodyHost = new QWidget(this);
  // The order of adding matters: the empty state is index 0 and the scrolled list index 1, and
  // `refresh` selects them by these numbers.
  body_ = new QStackedLayout(bodyHost);
  empty_ = new QWidget;
  auto* emptyLayout = new QVBoxLayout(empty_);
  emptyLayout->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(empty_);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("phone-list-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(0, 0, 0, 0);
  listLayout_->setSpacing(0);
  scroll->setWidget(list_);
  voClearScrollBackground(scroll);
  body_->addWidget(scroll);
  column->addWidget(bodyHost, 1);

  followLanguage(this, [this, title](const AppLocalizations& t) {
    title->setText(t.text(phone_texts::sessions));
    // `refresh` reads providers, so it is skipped while the list is not yet inside a provider
    // scope.
    if (ProviderScope::nearest(this)) refresh();
  });
  // One generic callback serves all the providers: it ignores the value it is given, because
  // `refresh` reads everything afresh.
  const auto changed = [this](const auto&) { refresh(); };
  follow(this, sessionsProvider, changed);
  follow(this, vaultRevisionProvider, changed);
  follow(this, vaultStatusProvider, changed);
  follow(this, rememberedSessionListProvider, changed);
  follow(this, accountStatusProvider, changed);
  voWatch(this);
}

// Returns the rows and headings in the order shown. The closing stretch is a layout item without a
// widget and is left out.
QList<QWidget*> PhoneSessionList::items() const {
  QList<QWidget*> widgets;
  for (int i = 0; i < listLayout_->count(); ++i) {
    if (QWidget* widget = listLayout_->itemAt(i)->widget()) widgets << widget;
  }
  return widgets;
}

bool PhoneSessionList::showsEmptyState() const { return body_->currentWidget() == empty_; }

// Rebuilds the whole list from the providers: open sessions first, then previous ones, those on
// other devices and kept ones. The data is gathered and duplicates are removed before the layout
// is emptied. It can run any number of times, as it always starts from an empty layout.
void PhoneSessionList::refresh() {
  ProviderContainer& state = ProviderScope::of(this);
  const TerminalSessions sessions = state.read(sessionsProvider)->value();
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  const RememberedSessionList previous =
      state.read(rememberedSessionsProvider)->previousSessions(*state.read(localTerminalSupportedProvider), *vault);
  QList<KeptSession> kept;
  // Kept sessions come from vault items, so they are collected only while the vault is unlocked;
  // otherwise the group stays empty and its heading is not shown.
  if (vault->status().value() == VaultStatus::unlocked) {
    const std::shared_ptr<Clock> clock = state.read(clockProvider);
    kept = keptSessionsOf(vault->allOf<LiveSessionItem>(), persistentSessionsOpenHere(sessions),
                          Timestamp::fromDateTime(clock->now()),
                          [&vault](const QString& id) { return vault->byId<HostItem>(id); });
  }
  // A session offered again among the previous ones is not offered once more as kept.
  QSet<QString> remembered;
  // Records without a session id cannot match a kept session and are passed over.
  for (const RememberedSession& record : previous) {
    if (record.session) remembered.insert(*record.session);
  }
  // For example, when a previous record and a kept one both carry session id "a", only the row
  // under the previous sessions remains.
  kept.removeIf([&](const KeptSession& k) { return remembered.contains(k.record->sessionId()); });

  // `takeAt` hands over the layout item but leaves its widget alone. Rows of open sessions are
  // spared and added again below; headings and the other rows are discarded, as they are made anew
  // on each refresh.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    QWidget* widget = item->widget();
    if (widget && !qobject_cast<PhoneSessionRow*>(widget)) discardWidget(widget);
    delete item;
  }
  QSet<QString> open;
  for (const TerminalSessionPtr& session : sessions) {
    open.insert(session->id());
    // For a new id `operator[]` inserts a null pointer, which is then filled with a new row. A
    // known row is added again as it is, so the order follows `sessions` while its widget and
    // connections persist.
    QPointer<PhoneSessionRow>& row = rows_[session->id()];
    if (!row) row = new PhoneSessionRow(session, list_);
    listLayout_->addWidget(row);
  }
  // Drops the rows whose session is no longer open. With rows a, b, c and sessions a, c, d, the
  // loop above reuses a and c and creates d, and this one discards b. `erase` returns the next
  // position, so the iterator is advanced by hand only for rows that stay.
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (open.contains(it.key()) && *it) {
      ++it;
      continue;
    }
    discardWidget(*it);
    it = rows_.erase(it);
  }
  const AppLocalizations& t = pageL10n(this);
  if (!previous.isEmpty()) {
    listLayout_->addWidget(groupHeading(t.text(phone_texts::previousSessions)));
    for (const RememberedSession& record : previous) {
      auto* row = new RememberedSessionRow(record, true, list_);
      // The record is copied, since the list it comes from ends with this call. The providers are
      // looked up at the tap, not when the row is built.
      row->setOnReopen([this, record] {
        ProviderContainer& s = ProviderScope::of(this);
        reopenRememberedSession(
            ReopenContext{*s.read(sessionManagerProvider), *s.read(vaultProvider), *s.read(navProvider),
                          *s.read(rememberedSessionsProvider), pageL10n(this), viewToast(this)},
            record);
      });
      const QString id = record.id;
      row->setOnForget([this, id] { ProviderScope::of(this).read(rememberedSessionsProvider)->forget(id); });
      // A local session is placed on this device, and a remote one under its host's label, or its
      // address when the label is empty. A host that is not found in the vault leaves the place
      // empty.
      QString place;
      if (record.local) {
        place = t.text(phone_texts::thisDevice);
      } else if (record.host) {
        if (const HostItemPtr host = vault->byId<HostItem>(*record.host)) {
          place = host->label().isEmpty() ? host->address() : host->label();
        }
      }
      row->setPlace(place);
      listLayout_->addWidget(row);
    }
  }
  const QList<OtherDeviceSession> others = otherDeviceSessions(state);
  if (!others.isEmpty()) {
    listLayout_->addWidget(groupHeading(t.text(phone_texts::onOtherDevices)));
    for (const OtherDeviceSession& entry : others) {
      auto* row = new OtherDeviceRow(entry, true, list_);
      row->setOnResume([this, entry] { resumeLiveSession(sessionActionContext(this), entry); });
      row->setOnRemove([this, entry] { removeLiveSession(*ProviderScope::of(this).read(vaultProvider), entry); });
      listLayout_->addWidget(row);
    }
  }
  if (!kept.isEmpty()) {
    listLayout_->addWidget(groupHeading(t.text(phone_texts::keptSessions)));
    for (const KeptSession& entry : kept) {
      auto* row = new KeptSessionRow(entry, true, list_);
      row->setOnResume([this, entry] { resumeKeptSession(sessionActionContext(this), entry); });
      // Passes the list rather than the row, so that the question survives a refresh that replaces
      // the rows.
      row->setOnTerminate([this, entry] { terminateKept(this, entry); });
      listLayout_->addWidget(row);
    }
  }
  // Keeps a short list at the top. The stretch is a layout item too and is removed with the others
  // at the next refresh.
  listLayout_->addStretch(1);

  const bool nothing = sessions.isEmpty() && previous.isEmpty() && others.isEmpty() && kept.isEmpty();
  // The check on the count keeps repeated refreshes from stacking a second empty state. It is
  // taken out again as soon as any group has an entry.
  if (nothing && empty_->layout()->count() == 0) {
    auto* state = new VoEmptyState({.title = t.text(phone_texts::noOpenSession),
                                    .body = t.text(phone_texts::pickAHost),
                                    .primaryLabel = t.text(phone_texts::library),
                                    .onPrimary = [this] { ProviderScope::of(this).read(navProvider)->openParc(); }});
    state->setObjectName(QStringLiteral("phone-empty"));
    empty_->layout()->addWidget(state);
  } else if (!nothing) {
    while (QLayoutItem* item = empty_->layout()->takeAt(0)) {
      discardWidget(item->widget());
      delete item;
    }
  }
  body_->setCurrentIndex(nothing ? 0 : 1);
}

void PhoneSessionList::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.background);
  painter.fillRect(header_->geometry(), vo.colors.background);
  // `QRect::bottom()` is the last pixel line inside the rectangle: a header 50 high at y 0 gets
  // its divider at y 49, within its own area.
  painter.fillRect(QRect(0, header_->geometry().bottom(), width(), 1), vo.colors.line);
}

// --- PhoneSessionsPage

PhoneSessionsPage::PhoneSessionsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("phone-sessions"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  switcher_ = new VoViewSwitcher;
  layout->addWidget(switcher_);
  follow(this, sessionsProvider, [this](const auto&) { refresh(); });
  follow(this, navProvider, &NavController::state, [this](const NavState&) { refresh(); });
}

// Null when the switcher currently shows the list, just as `list` is null when it shows the pager.
// `refresh` uses these two to tell what is on screen.
PhonePager* PhoneSessionsPage::pager() const { return qobject_cast<PhonePager*>(switcher_->current()); }

PhoneSessionList* PhoneSessionsPage::list() const { return qobject_cast<PhoneSessionList*>(switcher_->current()); }

// Brings the shown view in line with the navigation state. It changes nothing when the list is
// already up and should stay, so the calls from the providers and from showing the page may
// overlap.
void PhoneSessionsPage::refresh() {
  if (!ProviderScope::nearest(this)) return;
  ProviderContainer& state = ProviderScope::of(this);
  const TerminalSessions sessions = state.read(sessionsProvider)->value();
  const NavState nav = state.read(navProvider)->current();
  const TerminalSessionPtr current = activeSession(nav, sessions);
  // Terminals are mounted only while the narrow layout shows this page: a second view of a
  // session would size its terminal to the phone's width under the desktop's view.
  if (nav.phoneSessionOpen && current && isVisible()) {
    // A pager already on screen is given the new sessions instead of being replaced, so its
    // compose bar and key bar live on when the current session changes.
    if (PhonePager* shown = pager()) {
      shown->setSessions(sessions, current);
    } else {
      switcher_->setView(new PhonePager(sessions, current), true);
    }
  } else if (!list()) {
    // The list needs no data from here because it follows the providers itself. Replacing one that
    // is already shown would lose its scroll position.
    switcher_->setView(new PhoneSessionList, true);
  }
}

// While the page is hidden `refresh` does not mount a pager, even for an opened session. Becoming
// visible changes that condition without any provider reporting, so it is evaluated again here.
void PhoneSessionsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void PhoneSessionsPage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimised window keeps its pager; leaving the narrow layout lets it go.
  // Not during the hide itself: a window being closed is still taking its children down.
  if (event->spontaneous()) return;
  // Deferred to the event loop, where the page may be visible again, hence the second look at
  // `isVisible`. With `this` as the context the call is dropped if the page is destroyed first.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible() && pager()) switcher_->setView(new PhoneSessionList);
  });
}

// --- NoSessionView

NoSessionView::NoSessionView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("no-session"));
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  auto* box = new QWidget;
  box->setMaximumWidth(380);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new SignalMark(64, 2, std::nullopt, box), 0, Qt::AlignLeft);
  column->addSpacing(16);
  auto* title = new VoText(QString(), [](const Vo& vo) {
    VoTextStyle style = vo.type.ui(17, std::nullopt, 600);
    style.lineHeight = 1.25;
    return style;
  });
  column->addWidget(title);
  column->addSpacing(8);
  auto* text = voWrapping(new VoText(QString(), [](const Vo& vo) { return vo.type.bodyMuted(); }));
  column->addWidget(text);
  column->addSpacing(16);
  auto* library = new VoButton(QString(), [this] { ProviderScope::of(this).read(navProvider)->openParc(); });
  library->setObjectName(QStringLiteral("no-session-library"));
  column->addWidget(library, 0, Qt::AlignLeft);
  // The box has four of six shares of the width and the stretches one each, up to its maximum of
  // 380. Leaving spacing aside, a row of 480 gives it 320; at 600 its share would be 400, so it
  // stops at 380 and the sides take the rest.
  centred->addWidget(box, 4);
  centred->addStretch(1);
  outer->addLayout(centred);
  outer->addStretch(1);
  // The title, the text and the button are created without words and get them here, so a change of
  // language needs no rebuilding.
  followLanguage(this, [title, text, library](const AppLocalizations& t) {
    title->setText(t.text(phone_texts::noOpenSession));
    text->setText(t.text(phone_texts::pickAHost));
    library->setLabel(t.text(phone_texts::library));
  });
}

}  // namespace quorindal
