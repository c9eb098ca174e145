#pragma once

// The key generation sheet's state: the algorithm, busy while the vault generates (RSA on a
// worker thread, seconds), and the failure under the Name field.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/parc/keychain/key_sheet_error.h"
#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace quorindal {

class VaultRepository;

struct GenerateKeyState {
  SshKeyAlgorithm algorithm = SshKeyAlgorithm::ed25519;
  bool busy = false;
  std::optional<KeySheetError> error;
  bool operator==(const GenerateKeyState&) const = default;
};

class GenerateKeyController : public QObject {
  Q_OBJECT

 public:
  explicit GenerateKeyController(VaultRepository& vault, QObject* parent = nullptr);

  const Notifier<GenerateKeyState>& state() const { return state_; }
  const GenerateKeyState& current() const { return state_.value(); }

  void setAlgorithm(SshKeyAlgorithm algorithm);
  // The stored key; null when the name is missing, the vault failed, or a run is under way.
  QCoro::Task<SshKeyItemPtr> run(QString name);

 private:
  VaultRepository& vault_;
  Notifier<GenerateKeyState> state_;
  Lifetime life_;
};

}  // namespace quorindal
