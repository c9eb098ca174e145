#pragma once

// Export files the system asked us to open reach the import dialog, one at a time and only
// while the vault is open; until then the latest one waits, announced once.

#include "core/lifetime.h"
#include "ui/integration/picked_file.h"
#include "ui/screens/vault/vault_message.h"
#include "vault/vault_status.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorindal {

class VaultFileOpens;

class VaultFileOpenController : public QObject {
  Q_OBJECT

 public:
  using Reader = std::function<QCoro::Task<std::optional<PickedTextFile>>(QUrl url)>;
  // Shows the import dialog with the file and completes when it closes.
  using ImportDialog = std::function<QCoro::Task<void>(PickedTextFile file)>;

  VaultFileOpenController(VaultFileOpens& opens, Reader read, ImportDialog showImport, QObject* parent = nullptr);

  // Listens to newly opened files and handles one already waiting.
  void start();
  // The vault's status as the screen follows it; a change to unlocked offers a waiting file.
  void setVaultStatus(VaultStatus status);
  QCoro::Task<void> tryHandle();

  bool handling() const { return handling_; }

 Q_SIGNALS:
  void toast(const ScreenMessage& message);

 private:
  VaultFileOpens& opens_;
  Reader read_;
  ImportDialog showImport_;
  VaultStatus status_ = VaultStatus::uninitialized;
  bool handling_ = false;
  bool announced_ = false;
  Lifetime life_;
};

}  // namespace quorindal
