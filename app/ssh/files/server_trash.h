#pragma once

#include "core/clock.h"
#include "ssh/files/sftp_browser.h"
#include "ssh/files/trash_item.h"

#include <QCoroTask>
#include <QList>

namespace quorindal {

// A trash kept in <home>/.quorindal/trash on whichever side the browser serves. Trashing
// renames an entry into that folder under a time-stamped id and records where it came from
// in index.json; the folder stays the authority, so a missing or damaged index, or rows lost
// to a concurrent writer, only cost the entries their former paths. Holds nothing between
// calls: one may be made for every operation.
class ServerTrash {
 public:
  static constexpr qint64 kMaxIndexBytes = 16 * 1024 * 1024;

  ServerTrash(SftpBrowser& browser, QString home, Clock& clock, QString restoredLabel = QStringLiteral("restauré"));

  // Moves the entry into the trash. SftpFailure: `notFound`; `other` for what already lies in
  // the trash and for the folders that hold the trash (the home among them).
  // TrashUnavailable when the host refuses the move.
  QCoro::Task<TrashItem> trash(QString path);
  // Newest first; a bad index never fails it.
  QCoro::Task<QList<TrashItem>> list();
  // Back where it came from (or into the home), under a free name; returns that path.
  QCoro::Task<QString> restore(QString id);
  QCoro::Task<void> deletePermanently(QString id);
  // Deletes every listed entry; returns how many.
  QCoro::Task<int> empty();
  QString pathOf(const QString& id) const;

  QString baseFolder() const;
  QString trashFolder() const;
  QString indexPath() const;

 private:
  QCoro::Task<void> prepareFolders();
  QCoro::Task<QList<TrashItem>> readIndex();
  QCoro::Task<void> writeIndex(QList<TrashItem> items);
  QCoro::Task<void> dropFromIndex(QString id);
  void checkId(const QString& id) const;

  SftpBrowser& browser_;
  QString home_;
  Clock& clock_;
  QString restoredLabel_;
};

}  // namespace quorindal
