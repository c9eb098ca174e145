#pragma once

// The host editor: name, access paths, group, identity or the host's own credentials, tags and
// terminal choices of one host, in an inspector panel. It never writes to the vault itself: it
// validates its fields into a new record and hands it to the save action it was given.

#include "vault/host_item.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

namespace quorindal {

class HostEditorController;
class HostPathsSection;
class VoFlowLayout;
class VoInspector;
class VoSecretField;
class VoTextField;

struct HostEditorActions {
  std::function<void()> close;
  std::function<QCoro::Task<void>(HostItemPtr)> save;
  std::function<QCoro::Task<void>(HostItemPtr)> remove;
  std::function<void(HostItemPtr)> connect;
};

class HostEditor : public QWidget {
  Q_OBJECT

 public:
  HostEditor(HostItemPtr host, bool isNew, HostEditorActions actions, QWidget* parent = nullptr);
  ~HostEditor() override;

  // The list gives the actions once the editor exists: they name it.
  void setActions(HostEditorActions actions) { actions_ = std::move(actions); }
  HostEditorController* controller() const { return controller_; }
  VoInspector* inspector() const { return inspector_; }
  HostPathsSection* paths() const { return paths_; }

  // Validates, then hands the record to the save action; the editor then holds the stored record.
  QCoro::Task<void> save();
  // Asks, then hands the host to the delete action.
  QCoro::Task<void> deleteHost();

 private:
  QWidget* buildBody();
  void refreshChrome();
  void refreshLists();
  void refreshTags();
  void refreshIdentity();

  HostEditorController* controller_;
  HostEditorActions actions_;
  VoInspector* inspector_ = nullptr;
  QWidget* connect_ = nullptr;
  QWidget* footerBox_ = nullptr;
  HostPathsSection* paths_ = nullptr;
  VoTextField* name_ = nullptr;
  VoTextField* password_ = nullptr;
  VoSecretField* storedPassword_ = nullptr;
  QWidget* groupSelect_ = nullptr;
  QWidget* identitySelect_ = nullptr;
  QWidget* ownCredentials_ = nullptr;
  QWidget* identityChoice_ = nullptr;
  QWidget* keySelect_ = nullptr;
  QWidget* snippetSelect_ = nullptr;
  QWidget* tagsBox_ = nullptr;
  VoFlowLayout* tagsFlow_ = nullptr;
  VoTextField* tagInput_ = nullptr;
  QList<QWidget*> tagChips_;
  std::optional<bool> chromeNew_;
  std::optional<bool> chromeDirty_;
};

}  // namespace quorindal
