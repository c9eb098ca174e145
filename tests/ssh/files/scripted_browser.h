/*
 * Sits between the code under test and a real browser, so that a test can see and disturb the
 * requests. An operation passes through note(), which records it and runs the before hook, and
 * then goes on to inner_; if the hook throws, the record stays but the inner browser is never
 * asked. New-file uploads can also be turned into a refusal of the owner. The questions isClosed()
 * and renameReplaces(), and close(), leave no record. The inner browser is not owned and must
 * outlive this one.
 */
#pragma once

#include "ssh/files/sftp_browser.h"

#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace quorindal::test {

// A browser in front of another that records each call ("rename /a /b") and lets a test
// fail one on purpose, or say that renames do not replace.
class ScriptedBrowser final : public SftpBrowser {
 public:
  explicit ScriptedBrowser(SftpBrowser& inner) : inner_(inner) {}

  // Grows until the test clears it, so a test clears it before the step it wants to look at.
  QStringList calls;
  // Runs before each call with its record; may throw to make the call fail.
  std::function<void(const QString& call)> before;
  // Empty means the inner browser answers. A value changes that answer alone; rename() still
  // behaves as the inner browser does.
  std::optional<bool> renameReplacesOverride;
  // New files are refused the owner asked for (as a server refuses a chown to someone else).
  bool refuseNewOwner = false;

  QStringList callsStartingWith(const QString& prefix) const {
    // The prefix is escaped so that the dots in paths match literally. "upload" also finds
    // "uploadNew /a"; a trailing space narrows it to one operation.
    return calls.filter(QRegularExpression('^' + QRegularExpression::escape(prefix)));
  }

  QCoro::Task<QString> home() override {
    // These methods are not coroutines: the record is made and the hook runs during the call
    // itself, before any task exists to be awaited.
    note("home");
    return inner_.home();
  }
  QCoro::Task<QList<SftpEntry>> list(QString path) override {
    note("list " + path);
    return inner_.list(path);
  }
  QCoro::Task<std::optional<SftpEntry>> stat(QString path, bool followLink) override {
    // The two ways of asking get different records, so a test can tell whether a link was
    // followed.
    note((followLink ? "stat " : "lstat ") + path);
    return inner_.stat(path, followLink);
  }
  QCoro::Task<QByteArray> download(QString path, SftpProgress onProgress, std::optional<qint64> limit) override {
    note("download " + path);
    return inner_.download(path, onProgress, limit);
  }
  QCoro::Task<void> upload(QString path, QByteArray bytes, SftpProgress onProgress,
                           std::optional<int> createMode) override {
    note("upload " + path);
    return inner_.upload(path, bytes, onProgress, createMode);
  }
  QCoro::Task<void> downloadToFile(QString path, QString localFile, TransferControl control) override {
    note("downloadToFile " + path);
    return inner_.downloadToFile(path, localFile, control);
  }
  QCoro::Task<void> uploadFromFile(QString localFile, QString path, TransferControl control,
                                   std::optional<int> createMode) override {
    note("uploadFromFile " + path);
    return inner_.uploadFromFile(localFile, path, control, createMode);
  }
  QCoro::Task<bool> uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs, SftpProgress onProgress) override {
    note("uploadNew " + path);
    // Only a request that names a uid or gid is refused; the others reach the inner browser
    // unchanged.
    if (refuseNewOwner && (attrs.uid || attrs.gid)) return refusedOwner(path);
    return inner_.uploadNew(path, bytes, attrs, onProgress);
  }
  QCoro::Task<bool> uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                      NewFileAttrs attrs) override {
    note("uploadNewFromFile " + path);
    if (refuseNewOwner && (attrs.uid || attrs.gid)) return refusedOwner(path);
    return inner_.uploadNewFromFile(localFile, path, control, attrs);
  }
  QCoro::Task<void> createNew(QString path, std::optional<int> mode) override {
    note("createNew " + path);
    return inner_.createNew(path, mode);
  }
  QCoro::Task<void> mkdir(QString path, std::optional<int> mode) override {
    note("mkdir " + path);
    return inner_.mkdir(path, mode);
  }
  QCoro::Task<void> remove(QString path) override {
    note("remove " + path);
    return inner_.remove(path);
  }
  QCoro::Task<void> rename(QString from, QString to) override {
    note("rename " + from + " " + to);
    return inner_.rename(from, to);
  }
  bool renameReplaces() const override { return renameReplacesOverride.value_or(inner_.renameReplaces()); }
  QCoro::Task<void> chmod(QString path, int mode) override {
    // The mode is written in octal: 0600 is recorded as "chmod /a 600".
    note("chmod " + path + " " + QString::number(mode, 8));
    return inner_.chmod(path, mode);
  }
  QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) override {
    note("chown " + path);
    return inner_.chown(path, uid, gid);
  }
  QCoro::Task<QString> readLink(QString path) override {
    note("readLink " + path);
    return inner_.readLink(path);
  }
  QCoro::Task<void> symlink(QString target, QString linkPath) override {
    note("symlink " + target + " " + linkPath);
    return inner_.symlink(target, linkPath);
  }
  QCoro::Task<QString> realPath(QString path) override {
    note("realPath " + path);
    return inner_.realPath(path);
  }
  QCoro::Task<void> close() override { return inner_.close(); }
  bool isClosed() const override { return inner_.isClosed(); }

 private:
  // Made, empty and owner-only, and reported refused, as a side that cannot give the owner does.
  QCoro::Task<bool> refusedOwner(QString path) {
    QCoro::Task<bool> making = inner_.uploadNew(path, {}, {.mode = 0600}, {});
    co_await std::move(making);
    co_return false;
  }
  void note(const QString& call) {
    // Recorded before the hook runs, so a call that the hook makes fail is still in the list.
    calls.append(call);
    if (before) before(call);
  }

  SftpBrowser& inner_;
};

}  // namespace quorindal::test
