#pragma once

// The narrow layout's sessions tab: the list of everything the user can attach to (open,
// previous and kept sessions), or the session pager once a session is open. Also the view the
// wider layouts' session workspace shows when no open session is shown.

#include "ssh/manager/session_manager.h"
#include "ui/widgets/vo_interactive.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace quorindal {

class PhonePager;
class SignalLine;
class VoIconButton;
class VoText;
class VoViewSwitcher;

// One open session: title, endpoint, close, signal line and link state; a tap opens it.
class PhoneSessionRow : public VoInteractive {
  Q_OBJECT

 public:
  static constexpr int kHeight = 72;

  explicit PhoneSessionRow(TerminalSessionPtr session, QWidget* parent = nullptr);
  const TerminalSessionPtr& session() const { return session_; }
  VoText* title() const { return title_; }
  VoIconButton* closeButton() const { return close_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  void applyLink();

  TerminalSessionPtr session_;
  VoText* title_;
  VoText* endpoint_;
  VoIconButton* close_;
  SignalLine* signal_;
  VoText* link_;
};

// The list of the sessions tab, with its header and the empty state.
class PhoneSessionList : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneSessionList(QWidget* parent = nullptr);
  // The rows and group headings of the body, in order.
  QList<QWidget*> items() const;
  bool showsEmptyState() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  QWidget* header_;
  QStackedLayout* body_;
  QWidget* empty_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QHash<QString, QPointer<PhoneSessionRow>> rows_;
};

class PhoneSessionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneSessionsPage(QWidget* parent = nullptr);
  // The pager while a session is open, else null.
  PhonePager* pager() const;
  PhoneSessionList* list() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();

  VoViewSwitcher* switcher_;
};

// Nothing to show: the signal mark, "No open session", how to open one, and the Library.
class NoSessionView : public QWidget {
  Q_OBJECT

 public:
  explicit NoSessionView(QWidget* parent = nullptr);
};

}  // namespace quorindal
