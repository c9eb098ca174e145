#pragma once

// The version line of About and its "Check for updates" button; the status of a check shows
// only once the user pressed the button here.

#include <QWidget>

namespace quorindal {

class VoButton;
class VoLinkButton;
class VoText;

class AboutVersion : public QWidget {
  Q_OBJECT

 public:
  explicit AboutVersion(QWidget* parent = nullptr);

 private:
  void refresh();

  VoText* version_;
  VoButton* check_;
  QWidget* status_;
  VoText* result_;
  VoLinkButton* download_;
  bool asked_ = false;
};

}  // namespace quorindal
