#pragma once

// Under the editor, the last run of the active file: a status dot, the command, the exit code
// and the time taken, "Run" again and "Close"; below, the output (or the error, or
// "Running…"), selectable.

#include "ui/screens/editor/editor_screen_controller.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace quorindal {

class VoIconButton;
class VoText;

class EditorRunPanel : public QWidget {
  Q_OBJECT

 public:
  EditorRunPanel(std::function<void()> runAgain, std::function<void()> close, QWidget* parent);

  void showOutcome(const EditorRunOutcome& outcome, bool running);
  // The body's text for an outcome, as shown.
  static QString bodyText(const AppLocalizations& t, const EditorRunOutcome& outcome, bool running);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void restyle();

  EditorRunOutcome outcome_;
  bool running_ = false;
  QWidget* dot_ = nullptr;
  VoText* command_ = nullptr;
  VoText* exit_ = nullptr;
  VoText* elapsed_ = nullptr;
  VoIconButton* again_ = nullptr;
  VoIconButton* close_ = nullptr;
  QPlainTextEdit* output_ = nullptr;
};

}  // namespace quorindal
