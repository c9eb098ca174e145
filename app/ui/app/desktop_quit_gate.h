#pragma once

// Holds the root's content and asks before a quit that would lose work: a dialog over the window
// for each quit request the desktop lifecycle publishes, one at a time.

#include "core/lifetime.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

namespace quorindal {

class AppLocalizations;
struct QuitRequest;

// The dialog's lines: the unsaved files first, then the sessions that will be cut.
QStringList quitMessageLines(const AppLocalizations& texts, const QuitRequest& request);

class DesktopQuitGate : public QWidget {
  Q_OBJECT

 public:
  DesktopQuitGate(QWidget* content, QWidget* parent);

  bool dialogOpen() const { return dialogOpen_; }

 private:
  QCoro::Task<void> ask(QuitRequest request);

  bool dialogOpen_ = false;
  Lifetime life_;
};

}  // namespace quorindal
