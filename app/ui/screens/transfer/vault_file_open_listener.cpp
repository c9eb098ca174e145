/*
 * Wraps the content in a layout without margins and connects a controller to the app: the pending
 * files and the reader come from providers, toasts go to VoToasts and the vault status is passed
 * on. The controller is started from the event loop by a timer tied to it, so the start is dropped
 * if the controller is destroyed first.
 */
#include "ui/screens/transfer/vault_file_open_listener.h"

#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/vault_file_opens_provider.h"
#include "ui/screens/transfer/transfer_dialogs.h"
#include "ui/screens/transfer/vault_file_open_controller.h"
#include "ui/screens/transfer/vault_file_reader.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_export_file.h"

#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// The guard is asked before `host` is used, since the bare pointer can't tell whether the widget
// still exists.
QCoro::Task<void> showImport(QWidget* host, LifetimeGuard guard, PickedTextFile file) {
  if (guard.gone()) co_return;
  QCoro::Task<void> showing = showImportEncryptedDialog(host, std::move(file));
  co_await std::move(showing);
}

}  // namespace

VaultFileOpenListener::VaultFileOpenListener(QWidget* content, QWidget* parent) : QWidget(parent) {
  setObjectName("vault-file-open-listener");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  ProviderContainer& state = ProviderScope::of(parent);
  opens_ = state.read(vaultFileOpensProvider);
  std::shared_ptr<VaultFileReader> reader = state.read(vaultFileReaderProvider);
  controller_ = new VaultFileOpenController(
      *opens_, [reader](QUrl url) { return (*reader)(std::move(url)); },
      [this, guard = life_.guard()](PickedTextFile file) { return showImport(this, guard, std::move(file)); }, this);
  connect(controller_, &VaultFileOpenController::toast, this,
          [this](const ScreenMessage& message) { VoToasts::show(this, messageText(this, message)); });
  // The controller's own status begins as uninitialized, so a file is held back until an unlocked
  // status comes through here.
  follow(this, vaultStatusProvider, [this](VaultStatus status) { controller_->setVaultStatus(status); });
  // After the first frame: a file that was waiting before this host existed.
  QTimer::singleShot(0, controller_, [controller = controller_] { controller->start(); });
}

}  // namespace quorindal
