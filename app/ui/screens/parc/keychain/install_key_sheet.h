#pragma once

// The sheet that puts a vault key's public line into ~/.ssh/authorized_keys of
// a host through one of its connected sessions.

#include "ui/screens/parc/keychain/install_key_controller.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorindal {

class VoButton;
class VoField;
class VoSheetHeader;
template <typename T>
class VoSelect;
class VoText;

class InstallKeySheet : public QWidget {
  Q_OBJECT

 public:
  InstallKeySheet(SshKeyItemPtr key, std::shared_ptr<const Notifier<SessionList>> sessions,
                  std::shared_ptr<KeyInstaller> installer, std::function<void()> onClose, const AppLocalizations& t,
                  QWidget* parent = nullptr);

  InstallKeyController& controller() const { return *controller_; }
  VoButton* firstButton() const { return first_; }
  VoButton* runButton() const { return run_; }
  VoSelect<QString>* sessionChoice() const { return choice_; }
  // The result line, empty without a result.
  QString resultText() const;
  bool showsNoSessionNote() const;

  QCoro::Task<void> runInstall();

 private:
  void retranslate();
  void refresh();

  const AppLocalizations* t_;
  std::function<void()> onClose_;
  InstallKeyController* controller_;
  VoSheetHeader* header_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* noSessionNote_ = nullptr;
  VoField* choiceField_ = nullptr;
  VoSelect<QString>* choice_ = nullptr;
  QWidget* noSession_ = nullptr;
  QWidget* resultRow_ = nullptr;
  class VoIconView* resultIcon_ = nullptr;
  QLabel* result_ = nullptr;
  VoButton* first_ = nullptr;
  VoButton* run_ = nullptr;
};

// Opens the sheet on the right of the window of `context`, over the sessions
// and the key installer of its providers; completes when it closes.
QCoro::Task<void> showInstallKeySheet(QWidget* context, SshKeyItemPtr key);

}  // namespace quorindal
