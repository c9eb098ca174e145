#pragma once

// The frame the file manager's dialogs share: a title, the content, and a right-aligned row with
// a ghost Cancel and a primary confirm button.

#include "l10n/follow_text.h"

#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace quorindal {

class VoButton;
class VoModalRoute;

struct FilesDialogFrame {
  QWidget* root = nullptr;
  QVBoxLayout* content = nullptr;  // between the title and the buttons
  VoButton* confirm = nullptr;
};

// `confirmName` is the confirm button's object name; Cancel dismisses the route. The title and
// the buttons say their words again in each new language, and the dialog takes their height.
FilesDialogFrame filesDialogFrame(VoModalRoute& route, Words title, Words confirmLabel, const QString& confirmName,
                                  std::function<void()> onConfirm, int titleLines = 1);

}  // namespace quorindal
