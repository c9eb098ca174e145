#pragma once

// The GitHub tab of the editor sidebar: the repositories of the user's GitHub accounts, one
// click to clone one and open it in the editor; the accounts are added and removed here.

#include <QWidget>

class QStackedWidget;

namespace quorindal {

class EditorRowList;
class EditorSourceRow;
class GithubPanelController;
class VoButton;
class VoText;
class VoTextField;

class GithubPanel : public QWidget {
  Q_OBJECT

 public:
  // The state is read through the scope of `parent`.
  explicit GithubPanel(QWidget* parent);

  GithubPanelController* controller() const { return controller_; }
  EditorRowList* repos() const { return repos_; }

 private:
  void readAccounts();
  void render();
  void openAccountMenu(QPoint at);

  GithubPanelController* controller_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* accounts_ = nullptr;
  EditorSourceRow* account_ = nullptr;
  VoTextField* filter_ = nullptr;
  QStackedWidget* area_ = nullptr;
  QWidget* message_ = nullptr;
  VoText* messageText_ = nullptr;
  VoButton* retry_ = nullptr;
  QWidget* list_ = nullptr;
  EditorRowList* repos_ = nullptr;
};

}  // namespace quorindal
