#pragma once

#include "core/clock.h"
#include "ssh/files/sftp_browser.h"

#include <QDateTime>
#include <QVariant>

#include <map>

namespace quorindal {

// The numeric owner and group of a node of the memory tree.
struct MemoryOwner {
  qint64 uid = 1000;
  qint64 gid = 1000;
};

// A whole file tree in memory that behaves like a small POSIX server: folders, files,
// symbolic links, modes, numeric owners and times, the usual failures, and a fixed delay
// before every answer so that loading states show. The demo gives one to each of its
// sessions.
class MemorySftpBrowser final : public SftpBrowser {
 public:
  static constexpr std::chrono::milliseconds kDelay{40};
  static constexpr int kDirMode = 0755;
  static constexpr int kFileMode = 0644;
  static constexpr qint64 kOwner = 1000;
  static const QDateTime& defaultTime();  // 21 September 2026, 10:00 UTC
  static const QString& defaultLinkTarget();

  using Owner = MemoryOwner;

  // The tree holds "/" and every folder down to `home`.
  explicit MemorySftpBrowser(QString home, Clock& clock = Clock::system());

  // Seeding, before the browser is handed out. Missing folders on the way are created with
  // the owner given and the default mode and time; what stands at the path is replaced.
  void addDir(const QString& path, const QDateTime& modifiedAt, Owner owner = {}, int mode = kDirMode);
  // `content`: bytes, a list of byte values, or anything else as the UTF-8 of its text.
  void addFile(const QString& path, const QVariant& content, const QDateTime& modifiedAt, Owner owner = {},
               int mode = kFileMode);
  // A link to defaultLinkTarget(); parents are not created.
  void addSymlink(const QString& path);

  QCoro::Task<QString> home() override;
  QCoro::Task<QList<SftpEntry>> list(QString path) override;
  QCoro::Task<std::optional<SftpEntry>> stat(QString path, bool followLink) override;
  QCoro::Task<QByteArray> download(QString path, SftpProgress onProgress, std::optional<qint64> limit) override;
  QCoro::Task<void> upload(QString path, QByteArray bytes, SftpProgress onProgress,
                           std::optional<int> createMode) override;
  QCoro::Task<void> downloadToFile(QString path, QString localFile, TransferControl control) override;
  QCoro::Task<void> uploadFromFile(QString localFile, QString path, TransferControl control,
                                   std::optional<int> createMode) override;
  QCoro::Task<bool> uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs, SftpProgress onProgress) override;
  QCoro::Task<bool> uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                      NewFileAttrs attrs) override;
  QCoro::Task<void> createNew(QString path, std::optional<int> mode) override;
  QCoro::Task<void> mkdir(QString path, std::optional<int> mode) override;
  QCoro::Task<void> remove(QString path) override;
  QCoro::Task<void> rename(QString from, QString to) override;
  bool renameReplaces() const override { return true; }
  QCoro::Task<void> chmod(QString path, int mode) override;
  QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) override;
  QCoro::Task<QString> readLink(QString path) override;
  QCoro::Task<void> symlink(QString target, QString linkPath) override;
  QCoro::Task<QString> realPath(QString path) override;
  QCoro::Task<void> close() override;
  bool isClosed() const override { return closed_; }

  // Calls still waiting for their answer (tests let them end before the tree goes).
  int pendingAnswers() const { return pending_; }

 private:
  struct Node {
    std::optional<QByteArray> data;
    bool isDir = false;
    std::optional<QString> linkTarget;
    int mode = kFileMode;
    qint64 uid = kOwner;
    qint64 gid = kOwner;
    QDateTime modifiedAt;
  };
  static Node dirNode(const QDateTime& modifiedAt, Owner owner = {}, int mode = kDirMode);
  static Node linkNode(QString target);

  // Waits the fixed delay, then fails once closed.
  QCoro::Task<void> tick();
  void ensureParents(const QString& path, Owner owner);
  Node& need(const QString& path);
  QString resolveLink(const QString& path) const;
  const Node& parentDir(const QString& path) const;  // the parent test of creating
  SftpEntry entryOf(const Node& node, const QString& path) const;
  void putFile(const QString& path, const QByteArray& bytes, std::optional<int> createMode);
  void putNewFile(const QString& path, const QByteArray& bytes, const NewFileAttrs& attrs);
  bool hasChildren(const QString& path) const;

  QString home_;
  Clock& clock_;
  std::map<QString, Node> tree_;
  bool closed_ = false;
  int pending_ = 0;
};

}  // namespace quorindal
