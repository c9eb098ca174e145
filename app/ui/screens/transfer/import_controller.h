#pragma once

// The encrypted import: an export file (chosen, opened from the system, or pasted) merged into
// the vault with its passphrase, the newer version of each record winning.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/transfer/file_actions.h"
#include "ui/screens/vault/vault_message.h"

#include <QObject>

#include <optional>

namespace quorindal {

class VaultRepository;

struct ImportState {
  std::optional<QString> fileName;  // the chosen file; the paste field shows while there is none
  std::optional<ScreenMessage> fileMessage;
  bool busy = false;
  std::optional<ScreenMessage> error;
  bool operator==(const ImportState&) const = default;
};

class ImportController : public QObject {
  Q_OBJECT

 public:
  // `initial`: a file already chosen (one the system asked us to open); refused at once when it
  // is no export.
  ImportController(VaultRepository& vault, FilePicker pick, std::optional<PickedTextFile> initial = std::nullopt,
                   QObject* parent = nullptr);

  const Notifier<ImportState>& state() const { return state_; }
  const ImportState& current() const { return state_.value(); }

  QCoro::Task<void> chooseFile();
  // The chosen file's bytes, else the pasted text; with neither: "Required".
  QCoro::Task<void> importVault(QString pasted, QString passphrase);

 Q_SIGNALS:
  // Done: close the dialog and tell how many records were added or replaced.
  void imported(int count);

 private:
  void take(std::optional<PickedTextFile> file);

  VaultRepository& vault_;
  FilePicker pick_;
  std::optional<PickedTextFile> file_;
  Notifier<ImportState> state_;
  Lifetime life_;
};

}  // namespace quorindal
