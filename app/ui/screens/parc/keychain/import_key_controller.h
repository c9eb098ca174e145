#pragma once

// The key import sheet's state: busy while the vault reads the key, the failure under the
// Private key field, and the file picked to fill that field.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/parc/keychain/key_sheet_error.h"
#include "ui/screens/transfer/file_actions.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quorindal {

class VaultRepository;

struct ImportKeyState {
  bool busy = false;
  std::optional<KeySheetError> error;
  std::optional<QString> fileName;
  bool operator==(const ImportKeyState&) const = default;
};

// The file's name less a final .pem, .key, .ppk or .txt in any letter case.
QString keyNameFromFileName(const QString& fileName);

class ImportKeyController : public QObject {
  Q_OBJECT

 public:
  ImportKeyController(VaultRepository& vault, FilePicker pick, QObject* parent = nullptr);

  const Notifier<ImportKeyState>& state() const { return state_; }
  const ImportKeyState& current() const { return state_.value(); }

  struct PickedKey {
    QString text;  // replaces the Private key field
    QString name;  // for the Name field, when it is empty
  };
  // None when nothing was picked or the file could not be read (then the error says so).
  QCoro::Task<std::optional<PickedKey>> pickFile();
  // The stored key; null when an input is missing, the vault refused, or a run is under way.
  // The key text goes to the vault as typed; an empty passphrase is none.
  QCoro::Task<SshKeyItemPtr> run(QString name, QString keyText, QString passphrase);

 private:
  VaultRepository& vault_;
  FilePicker pick_;
  Notifier<ImportKeyState> state_;
  Lifetime life_;
};

}  // namespace quorindal
