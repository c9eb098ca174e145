#pragma once

#include "core/lifetime.h"
#include "vault/vault_store.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

namespace quorindal {

// vault.json in the support folder, written crash-safely: the compact JSON goes to
// "<file>.tmp-XXXXXX" (a fresh name, owner-only, created exclusively), which is then renamed
// over the document.
// The folder is restricted to its owner on the first save of each instance.
class FileVaultStore : public QObject, public VaultStore {
  Q_OBJECT

 public:
  // From this many rows on, a save's text is made and written on the store's own thread.
  static constexpr qsizetype kRowsWrittenAside = 1000;

  explicit FileVaultStore(QString directory, QString fileName = QStringLiteral("vault.json"),
                          QObject* parent = nullptr);
  ~FileVaultStore() override;

  const QString& directory() const { return directory_; }
  const QString& fileName() const { return fileName_; }
  QString documentPath() const { return directory_ + '/' + fileName_; }
  // The temporaries' prefix ("<file>.tmp", also the one name of earlier builds).
  QString temporaryPath() const { return documentPath() + QStringLiteral(".tmp"); }

  // Reads the document, whose rows keep their blobs' places in the file read (held open); when
  // only left-over temporary files exist the newest that holds a vault is adopted and the others
  // deleted; beside a readable document they are deleted. Failures on the document file itself
  // reach the caller.
  QCoro::Task<std::optional<VaultDocument>> load() override;
  // Saves run one at a time, in the order they were asked for; a large vault's text is made and
  // written off the event loop. A wipe or a setting aside comes after the saves asked before it.
  // The written file stays open, and the blobs handed back are read from it.
  QCoro::Task<SavedBlobs> save(VaultDocument document) override;
  QCoro::Task<void> wipe() override;
  // Renames the document to "<file>.damaged-<UTC date and time>" beside it.
  QCoro::Task<QString> setAside() override;

 Q_SIGNALS:
  void turnEnded();

 private:
  QCoro::Task<void> takeTurn();
  void endTurn();
  QCoro::Task<SavedBlobs> write(VaultDocument document);
  QStringList leftOvers() const;

  QString directory_;
  QString fileName_;
  bool folderRestricted_ = false;
  bool busy_ = false;
  quint64 nextTicket_ = 0;
  quint64 servingTicket_ = 0;
  std::optional<VaultDocument> unwritten_;  // the newest save still waiting its turn
  QThreadPool io_;
  Lifetime life_;
};

}  // namespace quorindal
