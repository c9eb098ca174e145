#pragma once

// What the shell shows for the editor: the editor screen of one editor session, else the
// drafts' screen when there are drafts, else the "No folder open" invitation.

#include <QHash>
#include <QWidget>

#include <optional>

class QStackedWidget;

namespace quorindal {

class EditorScreen;
class VoEmptyState;

class EditorSessionView : public QWidget {
  Q_OBJECT

 public:
  // Reads the state through the scope of `parent`.
  EditorSessionView(std::optional<QString> sessionId, QWidget* parent);

  // The screen shown, or null while the invitation shows.
  EditorScreen* screen() const;

 private:
  void showSession();

  std::optional<QString> sessionId_;
  QStackedWidget* stack_ = nullptr;
  VoEmptyState* noFolder_ = nullptr;
  QHash<QString, EditorScreen*> screens_;  // by key: "editor-session-<id>" or "editor-drafts"
};

}  // namespace quorindal
