#pragma once

// An open editor session in the session rail: "Editor · " and its folder's name, the host and
// the folder's path, and the signal line of its link; collapsed, a tile with the code icon.

#include "ssh/editor/editor_session.h"
#include "ui/widgets/vo_interactive.h"

#include <functional>

namespace quorindal {

class SignalLine;
class VoIconButton;

class RailEditorEntry : public VoInteractive {
  Q_OBJECT

 public:
  RailEditorEntry(EditorSessionPtr session, bool collapsed, QWidget* parent = nullptr);

  void setOnOpen(std::function<void()> onOpen) { setOnTap(std::move(onOpen)); }
  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  const EditorSessionPtr& session() const { return session_; }
  // What the entry shows now (for tests and accessibility).
  QString label() const;
  VoIconButton* closeButton() const { return close_; }

  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void place();

  EditorSessionPtr session_;
  bool collapsed_;
  std::function<void()> onClose_;
  VoIconButton* close_ = nullptr;
  SignalLine* signal_ = nullptr;
};

}  // namespace quorindal
