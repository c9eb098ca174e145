#pragma once

// The area of the open terminals: the view of the shown session, and in the wide layout the
// split partner's beside it. It stays mounted under every other screen of the wider layouts,
// and keeps one view per open session whether shown or not, so a terminal's view (its
// scrollback, its scroll position, its selection) is never rebuilt when the user visits
// another screen or the split changes.

#include "ssh/manager/session_manager.h"
#include "ui/app/nav_state.h"
#include "ui/screens/files/files_pane.h"
#include "ui/screens/files/files_sheet.h"
#include "ui/screens/session/session_view.h"
#include "ui/shell/width_class.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace quorindal {

class SessionWorkspace : public QWidget {
  Q_OBJECT

 public:
  explicit SessionWorkspace(WidthClass widthClass, QWidget* parent = nullptr);

  void setWidthClass(WidthClass widthClass);
  WidthClass widthClass() const { return widthClass_; }
  // The view of an open session, or null; it lives as long as the session is open.
  SessionView* viewOf(const QString& sessionId) const { return views_.value(sessionId); }
  // The active session's view, or null when no open session is named.
  SessionView* shownView() const;
  // The split partner's view while it is shown, else null.
  SessionView* partnerView() const;
  // The files panel while shown beside the terminal or in full screen, else null.
  FilesPane* filesPane() const { return files_; }
  // The files sheet of the medium layout.
  FilesSheetHost* filesSheet() const { return filesSheet_; }

  static constexpr int kFilesPanelWidth = 560;
  static constexpr int kAssistantWideWidth = 440;
  static constexpr int kAssistantWidth = 380;

 private:
  void syncSessions(const TerminalSessions& sessions);
  void arrange();
  void arrangeFiles(SessionView* active);
  void arrangeAssistant(SessionView* active);

  WidthClass widthClass_;
  QHBoxLayout* row_;
  QWidget* empty_;
  QHash<QString, QPointer<SessionView>> views_;
  NavState nav_;
  QPointer<SessionView> shown_;
  QPointer<SessionView> partner_;
  bool arranged_ = false;
  QPointer<FilesPane> files_;
  QPointer<QWidget> assistant_;
  QString assistantSession_;
  QString filesSession_;
  bool filesFull_ = false;
  FilesSheetHost* filesSheet_;
};

}  // namespace quorindal
