#pragma once

// The identity editor's form: its values, the dirty flag, the two required fields, and the
// record it hands to the save action. After the first save of a new identity the editor holds
// the stored record, so further saves replace it instead of adding copies.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "vault/identity_item.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace quorindal {

class VaultRepository;

struct IdentityEditorState {
  IdentityItemPtr identity;  // the edited record; null while the identity is new
  bool dirty = false;
  bool labelRequired = false;
  bool userRequired = false;
  bool operator==(const IdentityEditorState&) const = default;
};

class IdentityEditorController : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<QCoro::Task<void>(IdentityItemPtr)>;

  // `identity` null: a new identity.
  IdentityEditorController(IdentityItemPtr identity, VaultRepository& vault, Action save, Action remove,
                           QObject* parent = nullptr);

  const Notifier<IdentityEditorState>& state() const { return state_; }
  const IdentityEditorState& current() const { return state_.value(); }
  bool isNew() const { return !current().identity; }
  bool canSave() const { return current().dirty || isNew(); }

  const QString& label() const { return label_; }
  const QString& username() const { return username_; }
  const QString& password() const { return password_; }
  const std::optional<QString>& keyId() const { return keyId_; }

  // Each edit marks the form dirty.
  void setLabel(const QString& label);
  void setUsername(const QString& username);
  void setPassword(const QString& password);
  void chooseKey(const std::optional<QString>& keyId);

  // Validates both fields together; when both are filled, hands the record to the save action.
  // True when it was saved. The action's failure reaches the caller, the form still dirty.
  QCoro::Task<bool> save();
  // Hands the held identity to the delete action (an existing identity only).
  QCoro::Task<void> remove();

 private:
  void edited();

  VaultRepository& vault_;
  Action save_;
  Action remove_;
  QString label_;
  QString username_;
  QString password_;
  std::optional<QString> keyId_;
  // The id a new identity is saved under, taken at its first save and kept: two quick saves
  // store one record.
  std::optional<QString> newId_;
  Notifier<IdentityEditorState> state_;
  Lifetime life_;
};

}  // namespace quorindal
