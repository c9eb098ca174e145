#pragma once

// The bar across the top of the workspace (wide and medium layouts): the current screen's name,
// the command field and the notification bell; and the phone layout's tab bar.

#include "ui/app/nav_state.h"

#include <QWidget>

class QHBoxLayout;

namespace quorindal {

class AppLocalizations;
class CommandField;
class NotificationBell;
class SignalLine;
class VoText;

class WorkspaceTopBar : public QWidget {
  Q_OBJECT

 public:
  explicit WorkspaceTopBar(QWidget* parent = nullptr);

  QString title() const;
  bool titleShown() const;
  CommandField* commandField() const { return field_; }
  NotificationBell* bell() const { return bell_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  WorkspaceTarget target_;
  VoText* title_;
  QWidget* spacer_;
  CommandField* field_;
  NotificationBell* bell_;
  QHBoxLayout* row_;
};

// The tabs of the phone layout that lead somewhere in this build.
QList<PhoneTab> phoneTabs();

class PhoneNav : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneNav(QWidget* parent = nullptr);
  QWidget* tab(PhoneTab tab) const;
  // The signal line under the sessions tab, shown while there is a current session.
  SignalLine* signalLine() const { return signal_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh(const NavState& state);
  void placeSignal();

  QList<QWidget*> tabs_;
  SignalLine* signal_;
  QMetaObject::Connection followed_;
};

}  // namespace quorindal
