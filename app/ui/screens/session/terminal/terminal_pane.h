#pragma once

// One session's terminal: the drawn terminal in the palette, font and size of the settings,
// dimmed and read-only while the link is down, its context menu (Copy, Paste, Select all), the
// command palette's jumps to a search hit, the font-size indicator, and a place over it for the
// connection progress and prompts of the session's chrome.

#include "core/lifetime.h"
#include "ssh/session/link_status.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace quorindal {

class TerminalFontSizeIndicator;
class TerminalPinchZoom;
class TerminalPaneController;
class TerminalSession;
class TerminalView;
struct TerminalSelection;

class TerminalPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDimMs = 160;

  TerminalPane(std::shared_ptr<TerminalSession> session, bool autofocus, QWidget* parent = nullptr);
  ~TerminalPane() override;

  TerminalSession& session() { return *session_; }
  TerminalPaneController& controller() { return *controller_; }
  TerminalView* view() const { return view_; }
  // A widget drawn over the terminal (the connection progress, a prompt); it gets the pane's
  // whole area and its own layout decides where it sits. Null removes it.
  void setOverlay(QWidget* overlay);
  QWidget* overlay() const { return overlay_; }
  // Whether the terminal takes the keyboard focus when it shows (the active session's does).
  void setAutofocus(bool autofocus);
  TerminalFontSizeIndicator* fontSizeIndicator() const { return indicator_; }

  // The context menu's choices, as the menu runs them; `noted` is the selection when the
  // menu opened.
  enum class MenuChoice { copy, paste, selectAll };
  void runMenuChoice(MenuChoice choice, const std::optional<TerminalSelection>& noted);
  // Takes the pending jump when it names this pane's session.
  void consumeJump();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyLook();
  void applyLink(bool animate);
  QCoro::Task<void> openMenu(QPoint globalPos);
  void layoutChildren();

  std::shared_ptr<TerminalSession> session_;
  std::unique_ptr<TerminalPaneController> controller_;
  TerminalView* view_;
  TerminalFontSizeIndicator* indicator_;
  std::unique_ptr<TerminalPinchZoom> pinch_;
  QPointer<QWidget> overlay_;
  bool autofocus_;
  QString settingsPaletteId_;
  QString fontFamily_ = QStringLiteral("JetBrains Mono");
  double fontSize_ = 13;
  Lifetime life_;
};

}  // namespace quorindal
