#pragma once

// The encrypted export: the whole vault sealed under a passphrase of its own, then saved where
// the user says. The bytes live only as long as the dialog.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ui/screens/transfer/file_actions.h"
#include "ui/screens/vault/vault_message.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <optional>

namespace quorindal {

class VaultRepository;

struct ExportState {
  bool busy = false;
  std::optional<qint64> readyBytes;  // the export's size once made, until it is saved
  QString extension = QStringLiteral("qd");
  std::optional<ScreenMessage> error;
  bool operator==(const ExportState&) const = default;
};

class ExportController : public QObject {
  Q_OBJECT

 public:
  using Today = std::function<QDate()>;

  ExportController(VaultRepository& vault, FileSaver save, Today today = {}, QObject* parent = nullptr);

  const Notifier<ExportState>& state() const { return state_; }
  const ExportState& current() const { return state_.value(); }

  void setExtension(const QString& extension);
  // Refuses a weak passphrase, then a confirmation that differs; otherwise exports and saves.
  QCoro::Task<void> exportVault(QString passphrase, QString confirmation);
  // Offers the made export to the save dialog again (also right after the export).
  QCoro::Task<void> save();
  // The name proposed to the save dialog.
  QString suggestedName() const;

 Q_SIGNALS:
  // The file is written: close the dialog, say so.
  void saved();

 private:
  VaultRepository& vault_;
  FileSaver save_;
  Today today_;
  QByteArray bytes_;
  Notifier<ExportState> state_;
  Lifetime life_;
};

}  // namespace quorindal
