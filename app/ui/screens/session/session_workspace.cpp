/*
 * Keeps one SessionView for each open session and lays out a row with the active one, a split
 * partner, the files pane and the assistant. Changes of the session list, of the navigation state
 * and of the width class all lead to arrange, which places the terminals and then passes on to
 * arrangeFiles and, from there, arrangeAssistant. Buttons in the panes do not touch the layout:
 * they change the navigation state, and the row follows from that. Switching sessions hides and
 * shows existing views, while the files and assistant panes are discarded and built anew.
 */
#include "ui/screens/session/session_workspace.h"

#include "ssh/local/local_terminal_session.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/ai/ai_chat_pane.h"
#include "ui/screens/files/files_pane.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/screens/session/session_view.h"
#include "ui/shell/shell_navigation.h"
#include "ui/util/discard_widget.h"

#include <QHBoxLayout>
#include <QSet>

namespace quorindal {

SessionWorkspace::SessionWorkspace(WidthClass widthClass, QWidget* parent)
    : QWidget(parent),
      widthClass_(widthClass),
      row_(new QHBoxLayout(this)),
      empty_(new NoSessionView(this)),
      filesSheet_(new FilesSheetHost(this)) {
  setObjectName(QStringLiteral("session-workspace"));
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  row_->addWidget(empty_);
  follow(this, sessionsProvider, [this](const TerminalSessions& sessions) { syncSessions(sessions); });
  follow(this, navProvider, &NavController::state, [this](const NavState& state) {
    nav_ = state;
    arrange();
  });
}

void SessionWorkspace::setWidthClass(WidthClass widthClass) {
  if (widthClass_ == widthClass) return;
  // Leaving the wide layout drops the split partner from the row, but its id stays in nav_, so
  // returning to wide brings the split back.
  widthClass_ = widthClass;
  arrange();
}

SessionView* SessionWorkspace::shownView() const { return shown_; }

SessionView* SessionWorkspace::partnerView() const { return partner_; }

void SessionWorkspace::syncSessions(const TerminalSessions& sessions) {
  QSet<QString> open;
  for (const TerminalSessionPtr& session : sessions) {
    open.insert(session->id());
    // An existing view is kept, so its state survives changes to the list. New views start hidden
    // and not primary until arrange picks them.
    if (views_.contains(session->id())) continue;
    auto* view = new SessionView(session, false, this);
    view->hide();
    views_.insert(session->id(), view);
  }
  // erase already returns the next entry, so the iterator advances by hand only for views that
  // stay.
  for (auto it = views_.begin(); it != views_.end();) {
    if (open.contains(it.key())) {
      ++it;
      continue;
    }
    if (*it) row_->removeWidget(*it);
    discardWidget(*it);
    it = views_.erase(it);
  }
  // Must come after the erase: the id of a closed session then finds no view, and arrange cannot
  // choose it again.
  arrange();
}

void SessionWorkspace::arrange() {
  const std::optional<QString> wanted = shownSessionId(nav_);
  // The navigation state may name a session whose view does not exist yet. That counts as no
  // active session until syncSessions adds the view and arranges again.
  SessionView* active = wanted ? views_.value(*wanted) : nullptr;
  SessionView* partner = nullptr;
  // A split needs the wide layout and two different ids. With "a" both active and secondary there
  // is no partner, since one widget cannot take two places in the row.
  if (active && widthClass_ == WidthClass::wide && nav_.secondarySessionId && *nav_.secondarySessionId != *wanted)
    partner = views_.value(*nav_.secondarySessionId);
  // With the same terminals the row is left alone, but files and assistant also depend on the
  // navigation state and width, so they are still arranged. arranged_ forces the first pass
  // through, when both sides would be null and look unchanged.
  if (arranged_ && active == shown_ && partner == partner_) {
    arrangeFiles(active);
    return;
  }
  arranged_ = true;

  for (SessionView* view : {shown_.data(), partner_.data()}) {
    if (view && view != active && view != partner) {
      row_->removeWidget(view);
      view->hide();
    }
  }
  // addWidget appends, so views that stay are taken out too and put back with the active one ahead
  // of its partner.
  row_->removeWidget(empty_);
  if (active) row_->removeWidget(active);
  if (partner) row_->removeWidget(partner);
  shown_ = active;
  partner_ = partner;
  empty_->setVisible(!active);
  if (!active) {
    row_->addWidget(empty_);
    arrangeFiles(nullptr);
    return;
  }
  active->setPrimary(true);
  // This view may have been the split partner before; without clearing them it would keep that
  // role's callbacks.
  active->setFocusAction({});
  active->setCloseSplitAction({});
  row_->addWidget(active, 1);
  active->show();
  if (partner) {
    // The callback stores the id rather than the view, and looks up the scope when it runs.
    const QString id = partner->session().id();
    partner->setPrimary(false);
    partner->setFocusAction([this, id] {
      if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
        scope->container()->read(navProvider)->openSession(id);
    });
    partner->setCloseSplitAction([this] {
      if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
        scope->container()->read(navProvider)->splitWith(std::nullopt);
    });
    row_->addWidget(partner, 1);
    partner->show();
  }
  arrangeFiles(active);
}

void SessionWorkspace::arrangeFiles(SessionView* active) {
  // The files panel of the shown session: beside the terminals in the wide layout, in their
  // place in full screen, in a sheet in the medium layout (the narrow one shows the phone
  // pages, whose pager has its own). A local terminal has none. Each placement is a pane of
  // its own.
  const bool panel = active && nav_.sftpOpen && !qobject_cast<LocalTerminalSession*>(&active->session());
  const QString sessionId = active ? active->session().id() : QString();
  const bool full = panel && nav_.filesFullscreen;
  // Full screen applies in any width class; otherwise only the wide layout has a pane in the row.
  // In the medium layout without full screen, panel is true and wanted false, which leads to the
  // sheet.
  const bool wanted = full || (panel && widthClass_ == WidthClass::wide);
  if (wanted) filesSheet_->handOver();
  // A pane belongs to one session and one placement. Its fixed width is set only on creation, so
  // going to or from full screen builds a new one.
  if (files_ && (!wanted || filesSession_ != sessionId || filesFull_ != full)) {
    row_->removeWidget(files_);
    discardWidget(files_);
    files_ = nullptr;
  }
  // arrange runs on each navigation or session change, so an open sheet must not be requested
  // again.
  if (panel && !wanted && widthClass_ == WidthClass::medium && !filesSheet_->isOpen()) {
    if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container()) {
      for (const TerminalSessionPtr& open : scope->container()->read(sessionsProvider)->value()) {
        if (open->id() == sessionId) filesSheet_->request(open);
      }
    }
  }
  if (wanted && !files_) {
    TerminalSessionPtr session;
    if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container()) {
      for (const TerminalSessionPtr& open : scope->container()->read(sessionsProvider)->value()) {
        if (open->id() == sessionId) session = open;
      }
    }
    if (!session) return;
    files_ = new FilesPane(
        session,
        [this] {
          if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
            scope->container()->read(navProvider)->setSftp(false);
        },
        this);
    filesSession_ = sessionId;
    filesFull_ = full;
    if (full) {
      row_->addWidget(files_, 1);
    } else {
      files_->setFixedWidth(kFilesPanelWidth);
      row_->addWidget(files_);
    }
    files_->show();
  }
  // Runs on every pass that gets here, so that leaving full screen shows the terminals again even
  // when arrange found them unchanged.
  for (SessionView* view : {shown_.data(), partner_.data()}) {
    if (view) view->setVisible(!full);
  }
  arrangeAssistant(active);
}

void SessionWorkspace::arrangeAssistant(SessionView* active) {
  // Beside the terminals while the assistant is open, unless the files panel is: files win. A
  // local terminal's assistant works on this computer, with no session.
  const bool wanted = active && nav_.assistantOpen && !nav_.sftpOpen;
  const QString sessionId = active ? active->session().id() : QString();
  const int width = widthClass_ == WidthClass::wide ? kAssistantWideWidth : kAssistantWidth;
  // The chat is bound to its session, so a different active session discards it; a mere change of
  // width does not.
  if (assistant_ && (!wanted || assistantSession_ != sessionId)) {
    row_->removeWidget(assistant_);
    discardWidget(assistant_);
    assistant_ = nullptr;
  }
  if (!wanted) return;
  if (!assistant_) {
    TerminalSessionPtr session;
    if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container()) {
      for (const TerminalSessionPtr& open : scope->container()->read(sessionsProvider)->value()) {
        if (open->id() == sessionId) session = open;
      }
    }
    // Must precede folderFor, so that both the folder and the pane are made with a null session
    // for a local terminal.
    if (session && qobject_cast<LocalTerminalSession*>(session.get())) session.reset();
    const QString folder = AiChatPane::folderFor(session.get());
    // The column keyed "ai-pane" holds the pane itself ("ai-chat").
    assistant_ = new QWidget(this);
    assistant_->setObjectName(QStringLiteral("ai-pane"));
    auto* column = new QHBoxLayout(assistant_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new AiChatPane(
        folder, session,
        [this] {
          if (const ProviderScope* scope = ProviderScope::nearest(this); scope && scope->container())
            scope->container()->read(navProvider)->setAssistant(false);
        },
        assistant_));
    assistantSession_ = sessionId;
    row_->addWidget(assistant_);
    assistant_->show();
  }
  // Outside the creation branch so that an existing assistant also takes the new width when the
  // width class changes.
  assistant_->setFixedWidth(width);
}

}  // namespace quorindal
