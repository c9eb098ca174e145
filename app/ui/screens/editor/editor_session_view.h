#pragma once

// What the shell shows for the editor: the editor screen of one editor session; without a
// session, the sidebar with the places to open beside the drafts' screen when there are
// drafts, else beside the "No folder open" invitation. Narrow, one of them fills the view:
// the drafts when there are, else the sidebar.

#include "ssh/editor/editor_session.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace quorindal {

class EditorScreen;
class EditorSidebar;
class VoEmptyState;

class EditorSessionView : public QWidget {
  Q_OBJECT

 public:
  // Reads the state through the scope of `parent`.
  EditorSessionView(std::optional<QString> sessionId, QWidget* parent);

  // The screen shown, or null while the invitation or the sidebar alone shows (or the code
  // editor's library cannot be loaded).
  EditorScreen* screen() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showSession();
  // The screen kept under `key`, else a new one in `in`; without the code editor's library, a
  // notice of why.
  QWidget* screenFor(const QString& key, std::shared_ptr<EditorWorkspace> workspace, EditorSessionPtr session,
                     QStackedWidget* in);

  std::optional<QString> sessionId_;
  QStackedWidget* stack_ = nullptr;
  QWidget* sources_ = nullptr;  // the sidebar and what stands beside it
  EditorSidebar* sidebar_ = nullptr;
  QStackedWidget* beside_ = nullptr;
  VoEmptyState* noFolder_ = nullptr;
  QHash<QString, EditorScreen*> screens_;  // by key: "editor-session-<id>" or "editor-drafts"
  QPointer<QWidget> unavailable_;
  QString unavailableWhy_;
};

}  // namespace quorindal
