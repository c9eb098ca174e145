/*
 * Decides which widget fills the editor's place, using two nested stacks: the outer one holds the
 * session screens and the sources page, the inner one sits beside the sidebar and holds the
 * drafts' screen and the invitation. Changes of the session list, the navigation target, the
 * drafts and the view's size all end in showSession, which reads the state afresh and can
 * therefore run at any time and repeatedly. Screens come from screenFor, which makes them on first
 * need through the code editor's library and keeps them by key, so returning to a session finds
 * the same widget.
 */
#include "ui/screens/editor/editor_session_view.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/editor_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/code_editor_library.h"
#include "ui/screens/editor/editor_metrics.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/editor/editor_sidebar.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/widgets/vo_empty_state.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace editor_texts;

EditorSessionView::EditorSessionView(std::optional<QString> sessionId, QWidget* parent)
    : QWidget(parent), sessionId_(std::move(sessionId)) {
  setObjectName(QStringLiteral("editor"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);

  sources_ = new QWidget(stack_);
  auto* sides = new QHBoxLayout(sources_);
  sides->setContentsMargins(0, 0, 0, 0);
  sides->setSpacing(0);
  sidebar_ = new EditorSidebar(new EditorSourcesPanel(sources_), false, sources_);
  sides->addWidget(sidebar_);
  beside_ = new QStackedWidget(sources_);
  sides->addWidget(beside_, 1);
  // Made with a body, or the state would have no place for the text that says what to do.
  noFolder_ = new VoEmptyState(VoEmptyState::Options{.body = QString()}, beside_);
  noFolder_->setObjectName(QStringLiteral("editor-no-folder"));
  beside_->addWidget(noFolder_);
  stack_->addWidget(sources_);
  followLanguage(noFolder_,
                 [this](const AppLocalizations& t) { noFolder_->setTexts(t.text(noFolderOpen), t.text(pickSource)); });
  ProviderContainer& state = ProviderScope::of(parent);
  follow(this, editorSessionsProvider, [this](const EditorSessionList&) { showSession(); });
  // The shell keeps this view for every editor target: another session shown is this view's.
  follow(this, navProvider, &NavController::state, [this](const NavState& nav) {
    const auto* editor = std::get_if<EditorTarget>(&nav.target);
    // A target outside the editor leaves the last session in place, and the same id again changes
    // nothing. A missing id is a value too: it moves the view from a session to the sources page.
    if (!editor || editor->id == sessionId_) return;
    sessionId_ = editor->id;
    showSession();
  });
  // The first draft opened or the last one closed swaps the drafts' screen and the invitation, and
  // in a narrow view also decides whether the sidebar shows.
  connect(state.read(editorWorkspacesProvider)->drafts().get(), &EditorWorkspace::changed, this,
          [this] { showSession(); });
}

EditorScreen* EditorSessionView::screen() const {
  // Compared, not cast: the screens' class lives in the code editor's library.
  const auto shown = [this](QWidget* widget) -> EditorScreen* {
    for (EditorScreen* screen : screens_) {
      if (widget == screen) return screen;
    }
    return nullptr;
  };
  if (EditorScreen* screen = shown(stack_->currentWidget())) return screen;
  // Asked relative to sources_, so a beside_ hidden by the narrow layout counts as not shown,
  // while a view whose window is not on screen yet still gives its answer.
  if (stack_->currentWidget() == sources_ && beside_->isVisibleTo(sources_)) return shown(beside_->currentWidget());
  return nullptr;
}

QWidget* EditorSessionView::screenFor(const QString& key, std::shared_ptr<EditorWorkspace> workspace,
                                      EditorSessionPtr session, QStackedWidget* in) {
  // On a hit the other arguments go unused: a kept screen stays with the workspace and the stack
  // it was made for, so a key must not be used with two stacks.
  if (EditorScreen* screen = screens_.value(key)) return screen;
  CodeEditorLibrary& library = *ProviderScope::of(this).read(codeEditorLibraryProvider);
  if (const CodeEditorEntries* code = library.entries()) {
    delete unavailable_.data();
    EditorScreen* screen = code->newEditorScreen(std::move(workspace), std::move(session), in);
    in->addWidget(screen);
    screens_.insert(key, screen);
    return screen;
  }
  // Without its library the view says why, and tries again the next time it is shown.
  if (!unavailable_ || unavailable_->parentWidget() != in || unavailableWhy_ != library.failure()) {
    delete unavailable_.data();
    unavailableWhy_ = library.failure();
    unavailable_ = codeEditorUnavailable(unavailableWhy_, in);
    in->addWidget(unavailable_);
  }
  return unavailable_;
}

void EditorSessionView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  showSession();
}

void EditorSessionView::showSession() {
  ProviderContainer& state = ProviderScope::of(this);
  EditorSessionPtr session;
  // An id that gives no session is not an error: the view falls through to the sources page below.
  if (sessionId_) session = state.read(editorSessionsProvider)->byId(*sessionId_);
  if (session) {
    stack_->setCurrentWidget(
        screenFor(QStringLiteral("editor-session-") + session->id(), session->workspace(), session, stack_));
    return;
  }
  const std::shared_ptr<EditorWorkspace> drafts = state.read(editorWorkspacesProvider)->drafts();
  const bool hasDrafts = !drafts->tabs().isEmpty();
  const bool narrow = width() < editor::kNarrowWidth;
  beside_->setCurrentWidget(hasDrafts ? screenFor(QStringLiteral("editor-drafts"), drafts, nullptr, beside_)
                                      : noFolder_);
  // Narrow: the drafts alone when there are, else the sidebar alone.
  sidebar_->setFill(narrow);
  // With drafts, a narrow view hides the sidebar and shows beside_; without drafts it does the
  // reverse. A wide view shows both, so the two are never hidden together.
  sidebar_->setVisible(!narrow || !hasDrafts);
  beside_->setVisible(!narrow || hasDrafts);
  stack_->setCurrentWidget(sources_);
}

}  // namespace quorindal
