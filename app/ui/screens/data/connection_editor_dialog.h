#pragma once

// The connection editor: the form that creates, duplicates or edits a saved database
// connection, in a sheet. It tests the connection as typed and hands back the record; it
// stores nothing itself.

#include "db/db_session.h"
#include "vault/db_connection_item.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class Clock;
class ConnectionEditorController;
class DeviceSettingsController;
class VaultRepository;
class VoButton;
class VoText;
class VoTextField;
class VoFlowLayout;

// What the form reads from the application; openConnectionEditor takes it from the providers.
struct ConnectionEditorServices {
  std::shared_ptr<VaultRepository> vault;
  DbSessionDeps testDeps;
  std::shared_ptr<DeviceSettingsController> device;  // the CA bundle setting; may be null
  Clock* clock = nullptr;
};

class DbConnectionEditor : public QWidget {
  Q_OBJECT

 public:
  DbConnectionEditor(DbConnectionItemPtr item, DbConnectionItemPtr templateItem, ConnectionEditorServices services,
                     std::function<void()> onCancel, std::function<void(DbConnectionItemPtr)> onSave,
                     QWidget* parent = nullptr);
  ~DbConnectionEditor() override;

  ConnectionEditorController& controller() const { return *controller_; }

  void save();
  QCoro::Task<void> test();

 private:
  QWidget* buildBody();
  QWidget* buildFooter();
  void refreshHosts();
  void refreshTags();
  void refresh();

  ConnectionEditorServices services_;
  std::function<void()> onCancel_;
  std::function<void(DbConnectionItemPtr)> onSave_;
  ConnectionEditorController* controller_;
  QWidget* engine_ = nullptr;
  QWidget* via_ = nullptr;
  VoTextField* name_ = nullptr;
  VoTextField* host_ = nullptr;
  VoTextField* port_ = nullptr;
  VoTextField* user_ = nullptr;
  VoTextField* caBundle_ = nullptr;
  QWidget* tls_ = nullptr;
  VoFlowLayout* tagsFlow_ = nullptr;
  VoTextField* tagInput_ = nullptr;
  QList<QWidget*> tagChips_;
  QStringList shownTags_;
  VoButton* test_ = nullptr;
  VoText* message_ = nullptr;
};

// Shows the editor in a sheet (460 wide from the right in a window at least 720 wide, else from
// the bottom) over the window of `context`, which must be inside a provider scope. Completes
// with the record to store, or none when cancelled. `templateItem` (used without `item`) makes
// a duplicate: a new record.
QCoro::Task<std::optional<DbConnectionItemPtr>> openConnectionEditor(QWidget* context, DbConnectionItemPtr item = {},
                                                                     DbConnectionItemPtr templateItem = {});

}  // namespace quorindal
