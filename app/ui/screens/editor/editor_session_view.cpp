#include "ui/screens/editor/editor_session_view.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/editor_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/widgets/vo_empty_state.h"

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
  noFolder_ = new VoEmptyState(VoEmptyState::Options{}, stack_);
  noFolder_->setObjectName(QStringLiteral("editor-no-folder"));
  stack_->addWidget(noFolder_);
  followLanguage(noFolder_,
                 [this](const AppLocalizations& t) { noFolder_->setTexts(t.text(noFolderOpen), t.text(pickSource)); });
  ProviderContainer& state = ProviderScope::of(parent);
  follow(this, editorSessionsProvider, [this](const EditorSessionList&) { showSession(); });
  connect(state.read(editorWorkspacesProvider)->drafts().get(), &EditorWorkspace::changed, this,
          [this] { showSession(); });
}

EditorScreen* EditorSessionView::screen() const { return qobject_cast<EditorScreen*>(stack_->currentWidget()); }

void EditorSessionView::showSession() {
  ProviderContainer& state = ProviderScope::of(this);
  EditorSessionPtr session;
  if (sessionId_) session = state.read(editorSessionsProvider)->byId(*sessionId_);
  std::shared_ptr<EditorWorkspace> workspace =
      session ? session->workspace() : state.read(editorWorkspacesProvider)->drafts();
  if (!session && workspace->tabs().isEmpty()) {
    stack_->setCurrentWidget(noFolder_);
    return;
  }
  const QString key = session ? QStringLiteral("editor-session-") + session->id() : QStringLiteral("editor-drafts");
  EditorScreen*& screen = screens_[key];
  if (!screen) {
    screen = new EditorScreen(workspace, session, stack_);
    stack_->addWidget(screen);
  }
  stack_->setCurrentWidget(screen);
}

}  // namespace quorindal
