#pragma once

// The area of the open terminals: one view per open session, the shown one on top. It stays
// mounted under every other screen of the wider layouts, so a terminal's view (its scrollback,
// its scroll position, its selection) is never rebuilt when the user visits another screen.

#include "ssh/manager/session_manager.h"
#include "ui/shell/width_class.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace quorindal {

class SessionWorkspace : public QWidget {
  Q_OBJECT

 public:
  explicit SessionWorkspace(WidthClass widthClass, QWidget* parent = nullptr);

  void setWidthClass(WidthClass widthClass) { widthClass_ = widthClass; }
  WidthClass widthClass() const { return widthClass_; }
  // The view of an open session, or null; it lives as long as the session is open.
  QWidget* viewOf(const QString& sessionId) const { return views_.value(sessionId); }
  QWidget* shownView() const;

 private:
  void syncSessions(const TerminalSessions& sessions);
  void showSession(const std::optional<QString>& sessionId);

  WidthClass widthClass_;
  QStackedLayout* stack_;
  QWidget* empty_;
  QHash<QString, QPointer<QWidget>> views_;
  std::optional<QString> shown_;
};

}  // namespace quorindal
