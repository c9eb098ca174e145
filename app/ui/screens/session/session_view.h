#pragma once

// One open session with what surrounds its terminal: a header (title, endpoint, persistence,
// link state, buttons), an area for banners above the terminal, and the terminal area itself:
// the terminal pane while the session lives, a failure panel once it failed, a short text once
// it closed. The chrome of the session (progress, prompts, banners) plugs into the banner area
// and the pane's overlay.

#include "ssh/session/link_status.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace quorindal {

class ComposeBar;
class TerminalPane;
class TerminalSession;
class LinksBadge;
class SignalLine;
class SignalMark;
class VoBanner;
class VoIconButton;

// The bare host of an endpoint: "root@db.example.net:22" gives "db.example.net", and
// "me@[fd00::1]:2222" gives "[fd00::1]".
QString sessionAddressOf(const QString& endpoint);

class SessionView : public QWidget {
  Q_OBJECT

 public:
  SessionView(std::shared_ptr<TerminalSession> session, bool primary, QWidget* parent = nullptr);

  TerminalSession& session() { return *session_; }
  TerminalPane* pane() const { return pane_; }
  bool isPrimary() const { return primary_; }
  // The split partner's: focusing its terminal makes it the active session; closing the split.
  void setPrimary(bool primary);
  void setFocusAction(std::function<void()> action) { focusAction_ = std::move(action); }
  void setCloseSplitAction(std::function<void()> action);
  // Banners of the session's chrome go here, above the terminal, in the order added.
  QVBoxLayout* bannerArea() const { return banners_; }
  // Under the terminal on a touch screen in composition mode; hidden otherwise.
  ComposeBar* composeBar() const { return compose_; }
  bool inComposition() const { return composition_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildFailedPanel();
  void applyLink();
  void applyLinkButton();
  void applyPersistence();
  void applyAlsoOpenOn();
  void applyNoMultiplexer();
  void applyInputMode();
  void switchToDirectInput();
  void restyle();

  std::shared_ptr<TerminalSession> session_;
  bool primary_;
  std::function<void()> focusAction_;
  std::function<void()> closeSplitAction_;
  QWidget* header_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* endpoint_ = nullptr;
  QLabel* persistence_ = nullptr;
  QLabel* alsoOpen_ = nullptr;
  QLabel* linkText_ = nullptr;
  SignalLine* signal_ = nullptr;
  VoIconButton* closeSplit_ = nullptr;
  VoIconButton* assistant_ = nullptr;
  VoIconButton* linkButton_ = nullptr;
  LinksBadge* linksBadge_ = nullptr;
  bool hasLinker_ = false;
  QVBoxLayout* banners_ = nullptr;
  VoBanner* connecting_ = nullptr;
  VoBanner* noMultiplexer_ = nullptr;
  QStackedLayout* area_ = nullptr;
  TerminalPane* pane_ = nullptr;
  QWidget* dropTarget_ = nullptr;
  QWidget* failed_ = nullptr;
  QLabel* failedStatus_ = nullptr;
  QLabel* failedKey_ = nullptr;
  QWidget* failedKeyGap_ = nullptr;
  SignalMark* failedMark_ = nullptr;
  QWidget* retry_ = nullptr;
  QLabel* closed_ = nullptr;
  ComposeBar* compose_ = nullptr;
  // This device's input mode asks for composition (unset means direct here); it applies only
  // on a touch screen.
  bool composeMode_ = false;
  bool composition_ = false;
  QPoint tapAt_;
};

}  // namespace quorindal
