#pragma once

#include "ssh/files/sftp_browser.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace quorindal {

struct SftpMoveResult {
  QString path;         // where the entry now is
  bool copied = false;  // copied and deleted rather than renamed
  bool operator==(const SftpMoveResult&) const = default;
};

// Composite file operations over any SftpBrowser: the same code runs over SFTP, the local
// disk and the memory tree. Every walk is sequential, one entry after the other; the first
// failure stops it and what was done stays done.
class SftpOps {
 public:
  // A rename; when the rename is refused for any reason but a missing source (another file
  // system, say), a copy that keeps links as links, then the deletion of the source.
  static QCoro::Task<SftpMoveResult> move(SftpBrowser& browser, QString from, QString to);
  // A file, or a folder with everything in it, to the full path `to`; files there are
  // overwritten and folders merged. Links inside a folder are made again as links (never
  // followed); `from` itself, when a link, is followed. Permission bits are carried over
  // where the side allows it; owners and times are not.
  static QCoro::Task<void> copy(SftpBrowser& browser, QString from, QString to);
  // Nothing there is fine; a link to a folder goes as a link.
  static QCoro::Task<void> deleteRecursive(SftpBrowser& browser, QString path);
  // `change` on `path`, then, with `recursive`, on everything below it but links (a change
  // through a link would reach its target, which may lie anywhere).
  using Change = std::function<QCoro::Task<void>(SftpBrowser&, QString)>;
  static QCoro::Task<void> changeTree(SftpBrowser& browser, QString path, bool recursive, Change change);
  static QCoro::Task<void> changeEverythingBelow(SftpBrowser& browser, QString path, Change change);

  // Every walk of folders stops, with a failure naming the folder, this deep or after this
  // many entries: a server that lists a folder inside itself would make it endless.
  static constexpr int kMaxWalkDepth = 256;
  static constexpr qint64 kMaxWalkEntries = 2000000;
  struct Walk {
    qint64 visited = 0;
  };
  // Every missing folder down to `path`.
  static QCoro::Task<void> mkdirs(SftpBrowser& browser, QString path);
  // Something is there, a dangling link included.
  static QCoro::Task<bool> exists(SftpBrowser& browser, QString path);
  // Creates an empty file or truncates one.
  static QCoro::Task<void> touch(SftpBrowser& browser, QString path);
  // `name`, or "stem (label).ext", "stem (label 2).ext" … up to 999: the first that is free
  // in `dir`.
  static QCoro::Task<QString> uniqueName(SftpBrowser& browser, QString dir, QString name, QString label);
  // The names uniqueName tries, in order: `name` for 0, then "stem (label).ext" for 1 and
  // "stem (label n).ext" up to kMaxNameCandidates.
  static QString candidateName(const QString& name, const QString& label, int n);
  static constexpr int kMaxNameCandidates = 999;
  // Puts the file `from` in the place of `to`, so that `to` always holds one whole version:
  // one rename where the side replaces in one step; elsewhere the old file is renamed aside,
  // the new one into place and the aside copy deleted, the old one put back when the second
  // rename fails.
  static QCoro::Task<void> replaceFile(SftpBrowser& browser, QString from, QString to);
  // Writes a new version of the file `target` and puts it in its place: `write` makes a new
  // file (exclusively, never through a link) at a random name beside the target, and only
  // once it is whole does it replace the target. A name taken meanwhile is passed over; a
  // target that became a link meanwhile (and was none) is refused rather than replaced.
  // False, with nothing changed, when `write` reports the owner refused.
  using NewFileWriter = std::function<QCoro::Task<bool>(SftpBrowser&, QString temporary)>;
  static QCoro::Task<bool> placeNewVersion(SftpBrowser& browser, QString target, bool targetIsLink,
                                           NewFileWriter write);
  // A fresh name for a new version of `path`, beside it.
  static QString temporaryNameBeside(const QString& path);
  // Refuses when `path` is a link now though it was none when the work began.
  static QCoro::Task<void> checkStillNoLink(SftpBrowser& browser, QString path, bool wasLink);
  // Removes one file, link or empty folder if it can, whatever stands in the way: for
  // clearing leftovers and cleaning up after a failure.
  static QCoro::Task<void> removeQuietly(SftpBrowser& browser, QString path);

  // The name stem and extension as uniqueName splits them (".bashrc" has no extension).
  static std::pair<QString, QString> splitExtension(const QString& name);

 private:
  static QCoro::Task<void> copyEntry(SftpBrowser& browser, QString from, QString to, bool keepLink, Walk* walk,
                                     int depth);
  static QCoro::Task<void> deleteTree(SftpBrowser& browser, QString path, Walk* walk, int depth);
  static QCoro::Task<void> changeBelow(SftpBrowser& browser, QString path, const Change& change, Walk* walk, int depth);
  // The entries of a folder being walked; refused when the folder became something else (a
  // link to another folder) while it was listed, or when the walk went too deep or too far.
  static QCoro::Task<QList<SftpEntry>> listForWalk(SftpBrowser& browser, QString path, Walk* walk, int depth);
  static QCoro::Task<void> copyFile(SftpBrowser& browser, QString from, QString to, std::optional<int> mode);
  static QCoro::Task<void> tryChmod(SftpBrowser& browser, QString path, std::optional<int> mode);
};

}  // namespace quorindal
