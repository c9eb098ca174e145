#pragma once

// "Authorize my devices": the user picks one key per device of the account (recommended) or
// one vault key, sees the line this device's authorized_keys would get, and authorizes.

#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;

namespace quorindal {

class AppLocalizations;
class LocalShareActions;
class VoButton;
template <typename T>
class VoSelect;

// The dialog's answer: a vault key's id, or none for one key per device.
struct LocalShareChoice {
  std::optional<QString> keyId;
};

// One entry of the key list; an empty id stands for one key per device.
struct LocalShareKeyEntry {
  QString id;
  QString label;
};

// A fingerprint longer than 16 characters, cut to them and "…".
QString shortFingerprint(const QString& fingerprint);
// One key per device first, then every vault key but this device's own, in the vault's order.
QList<LocalShareKeyEntry> localShareKeyEntries(const AppLocalizations& l10n, const QList<SshKeyItemPtr>& keys,
                                               const SshKeyItemPtr& ownKey);

class LocalShareDialog : public QWidget {
  Q_OBJECT

 public:
  LocalShareDialog(std::shared_ptr<LocalShareActions> share, QList<SshKeyItemPtr> keys,
                   std::function<void(std::optional<LocalShareChoice>)> onDone, QWidget* parent = nullptr);

  // An empty id: one key per device.
  void choose(const QString& keyId);
  const std::optional<QString>& selectedKeyId() const { return selected_; }
  QString preview() const;
  VoSelect<QString>* keySelect() const { return select_; }

 private:
  void refresh();

  std::shared_ptr<LocalShareActions> share_;
  QList<SshKeyItemPtr> keys_;
  std::function<void(std::optional<LocalShareChoice>)> onDone_;
  std::optional<QString> selected_;
  VoSelect<QString>* select_ = nullptr;
  QPlainTextEdit* preview_ = nullptr;
};

// Asks which key to authorize and authorizes it, with a toast of the outcome while `context`
// lives. True when devices were authorized; false when cancelled, failed or without sharing.
QCoro::Task<bool> showLocalShareDialog(QWidget* context);

}  // namespace quorindal
