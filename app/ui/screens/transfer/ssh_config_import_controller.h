#pragma once

// The OpenSSH configuration import: pasted or picked text whose Host blocks become hosts.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/transfer/file_actions.h"
#include "ui/screens/vault/vault_message.h"

#include <QObject>

#include <optional>

namespace quorindal {

class VaultRepository;

struct SshConfigImportState {
  std::optional<QString> fileName;
  std::optional<ScreenMessage> fileMessage;
  bool busy = false;
  std::optional<ScreenMessage> error;
  bool operator==(const SshConfigImportState&) const = default;
};

class SshConfigImportController : public QObject {
  Q_OBJECT

 public:
  SshConfigImportController(VaultRepository& vault, FilePicker pick, QObject* parent = nullptr);

  const Notifier<SshConfigImportState>& state() const { return state_; }
  const SshConfigImportState& current() const { return state_.value(); }

  // The picked file's text, which replaces the field's; none when cancelled or unreadable.
  QCoro::Task<std::optional<QString>> chooseFile();
  // The text as it is (an empty one imports nothing).
  QCoro::Task<void> importConfig(QString text);

 Q_SIGNALS:
  // Done: close the dialog and tell how many hosts were added.
  void imported(int count);

 private:
  VaultRepository& vault_;
  FilePicker pick_;
  Notifier<SshConfigImportState> state_;
  Lifetime life_;
};

}  // namespace quorindal
