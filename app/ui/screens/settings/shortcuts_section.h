#pragma once

// Every bindable action with its current combination on this device; a click opens the
// recorder, whose result becomes this device's override for the action.

#include "ui/app/app_action.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

namespace quorindal {

class ShortcutRowView;
class VoButton;
class VoText;

class ShortcutsSection : public QWidget {
  Q_OBJECT

 public:
  explicit ShortcutsSection(QWidget* parent = nullptr);

 private:
  void refresh();
  QCoro::Task<void> edit(AppAction action);

  VoText* note_;
  VoButton* resetAll_;
  QMap<ShortcutGroup, VoText*> headings_;
  QMap<AppAction, ShortcutRowView*> rows_;
};

}  // namespace quorindal
