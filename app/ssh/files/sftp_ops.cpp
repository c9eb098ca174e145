/*
 * Builds moves, copies, deletions, recursive changes and whole-file replacement out of the single
 * steps a SftpBrowser offers. The folder walks stat an entry, list it through listForWalk and
 * recurse, sharing one Walk counter owned by the outermost call, so its limit covers the whole
 * tree. The kind of an SftpFailure steers the flow: notFound ends a move, exists makes
 * placeNewVersion try another name. A new version is written beside its target, checked for links
 * and then put in place by replaceFile.
 */
#include "ssh/files/sftp_ops.h"

#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"

#include <QRandomGenerator>
#include <QTemporaryFile>

namespace quorindal {
namespace {

// Walks skip these names: entering "." would list the same folder again until the depth limit, and
// ".." would lead out of the tree.
bool isDotName(const QString& name) { return name == QLatin1String(".") || name == QLatin1String(".."); }

// Names tried for a new version before giving up: another taker of every one is no accident.
constexpr int kTemporaryNameTries = 8;

}  // namespace

QCoro::Task<bool> SftpOps::exists(SftpBrowser& browser, QString path) {
  QCoro::Task<std::optional<SftpEntry>> status = browser.stat(path, false);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  co_return entry.has_value();
}

QCoro::Task<void> SftpOps::touch(SftpBrowser& browser, QString path) {
  QCoro::Task<void> writing = browser.upload(path, QByteArray());
  co_await std::move(writing);
}

QCoro::Task<SftpMoveResult> SftpOps::move(SftpBrowser& browser, QString from, QString to) {
  try {
    QCoro::Task<void> renaming = browser.rename(from, to);
    co_await std::move(renaming);
    co_return SftpMoveResult{to, false};
  } catch (const SftpFailure& failure) {
    // With no source there is nothing to copy either, so this failure goes to the caller. The
    // other kinds fall through to the copy.
    if (failure.kind() == SftpFailureKind::notFound) throw;
  } catch (...) {
    // Not a plain rename (across file systems, say): copied and removed below.
  }
  Walk walk;
  // keepLink is true here: a moved link must arrive as a link, not as a copy of its target.
  QCoro::Task<void> copying = copyEntry(browser, from, to, true, &walk, 0);
  co_await std::move(copying);
  // Reached only when the copy ended without a throw, so one that fails halfway leaves the source
  // whole.
  QCoro::Task<void> deleting = deleteRecursive(browser, from);
  co_await std::move(deleting);
  co_return SftpMoveResult{to, true};
}

QCoro::Task<void> SftpOps::copy(SftpBrowser& browser, QString from, QString to) {
  Walk walk;
  QCoro::Task<void> copying = copyEntry(browser, from, to, false, &walk, 0);
  co_await std::move(copying);
}

// Copies one entry and, for a folder, calls itself for the children with depth + 1. Folder steps
// run in order: make the target if missing, list, copy the children, set the bits. Children get
// keepLink = true whatever the top call had.
QCoro::Task<void> SftpOps::copyEntry(SftpBrowser& browser, QString from, QString to, bool keepLink, Walk* walk,
                                     int depth) {
  QCoro::Task<std::optional<SftpEntry>> ownStatus = browser.stat(from, false);
  const std::optional<SftpEntry> own = co_await std::move(ownStatus);
  if (!own) throw SftpFailure(SftpFailureKind::notFound, QStringLiteral("No such file: ") + from, from);

  std::optional<SftpEntry> source = own;
  bool setBits = true;
  if (own->isLink) {
    if (keepLink) {
      // Made again as a link: following it could lead out of the tree, or back into it.
      QCoro::Task<QString> reading = browser.readLink(from);
      const QString target = co_await std::move(reading);
      QCoro::Task<std::optional<SftpEntry>> there = browser.stat(to, false);
      const std::optional<SftpEntry> existing = co_await std::move(there);
      // A file or link standing at `to` would block the new link, so it goes first. A real folder
      // there is not removed.
      if (existing && !(existing->isDir && !existing->isLink)) {
        QCoro::Task<void> removing = browser.remove(to);
        co_await std::move(removing);
      }
      QCoro::Task<void> linking = browser.symlink(target, to);
      co_await std::move(linking);
      co_return;
    }
    QCoro::Task<std::optional<SftpEntry>> targetStatus = browser.stat(from, true);
    source = co_await std::move(targetStatus);
    // A dangling link copies nothing (this computer reports it as the link itself).
    if (!source || source->isLink) co_return;
    setBits = !source->isDir;
  }

  if (!source->isDir) {
    QCoro::Task<void> copying = copyFile(browser, from, to, source->mode);
    co_await std::move(copying);
    co_return;
  }

  QCoro::Task<std::optional<SftpEntry>> targetStatus = browser.stat(to, true);
  const std::optional<SftpEntry> target = co_await std::move(targetStatus);
  if (!target) {
    QCoro::Task<void> making = browser.mkdir(to);
    co_await std::move(making);
  }
  QCoro::Task<QList<SftpEntry>> listing = listForWalk(browser, from, walk, depth);
  const QList<SftpEntry> entries = co_await std::move(listing);
  for (const SftpEntry& entry : entries) {
    if (isDotName(entry.name)) continue;
    QCoro::Task<void> child =
        copyEntry(browser, SftpPaths::join(from, entry.name), SftpPaths::join(to, entry.name), true, walk, depth + 1);
    co_await std::move(child);
  }
  // The bits come last: a mode without write permission, 0555 say, set before the children could
  // keep them from being created.
  if (setBits) {
    QCoro::Task<void> chmodding = tryChmod(browser, to, source->mode);
    co_await std::move(chmodding);
  }
}

// Downloads into the staging file, uploads from it, then sets the bits. The staging object lives
// in this coroutine's frame and deletes its file when the frame ends, after a failure too.
QCoro::Task<void> SftpOps::copyFile(SftpBrowser& browser, QString from, QString to, std::optional<int> mode) {
  // Through a local staging file, so a file of any size copies in bounded memory.
  QTemporaryFile staging;
  if (!staging.open()) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("No temporary file for copying: ") + from, from);
  }
  staging.close();
  QCoro::Task<void> reading = browser.downloadToFile(from, staging.fileName(), {});
  co_await std::move(reading);
  QCoro::Task<void> writing = browser.uploadFromFile(staging.fileName(), to, {});
  co_await std::move(writing);
  QCoro::Task<void> chmodding = tryChmod(browser, to, mode);
  co_await std::move(chmodding);
}

// Without a known mode nothing is sent. Only SftpFailure is swallowed; another exception still
// ends the copy.
QCoro::Task<void> SftpOps::tryChmod(SftpBrowser& browser, QString path, std::optional<int> mode) {
  if (!mode) co_return;
  try {
    QCoro::Task<void> chmodding = browser.chmod(path, *mode);
    co_await std::move(chmodding);
  } catch (const SftpFailure&) {
    // Modes are a courtesy: a server that refuses them keeps its own.
  }
}

// The step shared by the copy, delete and change walks. Entries are handed out only after the
// depth, the count and a second look at the folder have passed, so callers never act on a refused
// listing.
QCoro::Task<QList<SftpEntry>> SftpOps::listForWalk(SftpBrowser& browser, QString path, Walk* walk, int depth) {
  // Depth starts at 0, so folders at 0 to 255 are listed and one at 256 is refused before it costs
  // a request.
  if (depth >= kMaxWalkDepth) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Folders nested too deep at ") + path, path);
  }
  QCoro::Task<QList<SftpEntry>> listing = browser.list(path);
  QList<SftpEntry> entries = co_await std::move(listing);
  // Counts over the whole walk, not one folder: 1,999,990 visited plus a folder of 20 entries make
  // 2,000,010, which is over the limit.
  walk->visited += entries.size();
  if (walk->visited > kMaxWalkEntries) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Too many entries, stopped at ") + path, path);
  }
  // A folder swapped for a link while it was listed would turn the walk onto the link's target.
  QCoro::Task<std::optional<SftpEntry>> status = browser.stat(path, false);
  const std::optional<SftpEntry> now = co_await std::move(status);
  if (!now || now->isLink || !now->isDir) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Changed while it was walked: ") + path, path);
  }
  co_return entries;
}

// removeTree answers true when the side has deleted the tree itself; on false the entries are
// deleted one by one.
QCoro::Task<void> SftpOps::deleteRecursive(SftpBrowser& browser, QString path) {
  QCoro::Task<bool> removingAtOnce = browser.removeTree(path);
  if (co_await std::move(removingAtOnce)) co_return;
  Walk walk;
  QCoro::Task<void> deleting = deleteTree(browser, path, &walk, 0);
  co_await std::move(deleting);
}

// Deletes from the leaves up, because a folder must be empty before it can be removed. A link,
// even one to a folder, is not entered but goes straight to the remove at the end.
QCoro::Task<void> SftpOps::deleteTree(SftpBrowser& browser, QString path, Walk* walk, int depth) {
  QCoro::Task<std::optional<SftpEntry>> status = browser.stat(path, false);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (!entry) co_return;
  if (entry->isDir && !entry->isLink) {
    QCoro::Task<QList<SftpEntry>> listing = listForWalk(browser, path, walk, depth);
    const QList<SftpEntry> children = co_await std::move(listing);
    for (const SftpEntry& child : children) {
      if (isDotName(child.name)) continue;
      QCoro::Task<void> deleting = deleteTree(browser, SftpPaths::join(path, child.name), walk, depth + 1);
      co_await std::move(deleting);
    }
  }
  QCoro::Task<void> removing = browser.remove(path);
  co_await std::move(removing);
}

QCoro::Task<void> SftpOps::changeTree(SftpBrowser& browser, QString path, bool recursive, Change change) {
  QCoro::Task<void> changing = change(browser, path);
  co_await std::move(changing);
  if (!recursive) co_return;
  QCoro::Task<void> walking = changeEverythingBelow(browser, path, change);
  co_await std::move(walking);
}

// The Walk and the Change live in this frame. changeBelow only refers to them, which holds because
// it is awaited here.
QCoro::Task<void> SftpOps::changeEverythingBelow(SftpBrowser& browser, QString path, Change change) {
  Walk walk;
  QCoro::Task<void> walking = changeBelow(browser, path, change, &walk, 0);
  co_await std::move(walking);
}

// Changes each child before going into it. Files and missing paths have nothing below and return
// at once, so the recursion needs no check of its own for them.
QCoro::Task<void> SftpOps::changeBelow(SftpBrowser& browser, QString path, const Change& change, Walk* walk,
                                       int depth) {
  QCoro::Task<std::optional<SftpEntry>> status = browser.stat(path, false);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (!entry || !entry->isDir || entry->isLink) co_return;
  QCoro::Task<QList<SftpEntry>> listing = listForWalk(browser, path, walk, depth);
  const QList<SftpEntry> children = co_await std::move(listing);
  for (const SftpEntry& child : children) {
    if (child.isLink || isDotName(child.name)) continue;
    const QString childPath = SftpPaths::join(path, child.name);
    QCoro::Task<void> changing = change(browser, childPath);
    co_await std::move(changing);
    QCoro::Task<void> walking = changeBelow(browser, childPath, change, walk, depth + 1);
    co_await std::move(walking);
  }
}

// Goes from the top down, since a folder needs its parent first. For /a/b/c with only /a there, /a
// passes the check, then /a/b and /a/b/c are made.
QCoro::Task<void> SftpOps::mkdirs(SftpBrowser& browser, QString path) {
  for (const QString& folder : SftpPaths::ancestors(path)) {
    if (folder == QLatin1String("/") || folder == QLatin1String(".")) continue;
    QCoro::Task<std::optional<SftpEntry>> status = browser.stat(folder, true);
    const std::optional<SftpEntry> entry = co_await std::move(status);
    if (!entry) {
      QCoro::Task<void> making = browser.mkdir(folder);
      co_await std::move(making);
    } else if (!entry->isDir) {
      throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Not a directory: ") + folder, folder);
    }
  }
}

// A 64-bit number in base 36 takes at most 13 characters. Staying in the target's folder keeps the
// final rename within one file system.
QString SftpOps::temporaryNameBeside(const QString& path) {
  const quint64 random = QRandomGenerator::system()->generate64();
  return path + QStringLiteral(".quorindal-tmp-") + QString::number(random, 36);
}

QCoro::Task<void> SftpOps::checkStillNoLink(SftpBrowser& browser, QString path, bool wasLink) {
  if (wasLink) co_return;
  QCoro::Task<std::optional<SftpEntry>> status = browser.stat(path, false);
  const std::optional<SftpEntry> now = co_await std::move(status);
  if (now && now->isLink) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Became a link while it was written: ") + path, path);
  }
}

// Runs in three stages: write under a fresh name, check and replace, clean up. `failure` carries
// an exception to the end, because co_await cannot stand in a catch block and the temporary file
// must go before the caller hears of it. `written` false without a failure means the writer
// declined.
QCoro::Task<bool> SftpOps::placeNewVersion(SftpBrowser& browser, QString target, bool targetIsLink,
                                           NewFileWriter write) {
  QString temporary;
  bool written = false;
  bool ours = true;  // a name someone else took is not ours to remove
  std::exception_ptr failure;
  for (int attempt = 1;; ++attempt) {
    temporary = temporaryNameBeside(target);
    try {
      QCoro::Task<bool> writing = write(browser, temporary);
      written = co_await std::move(writing);
      break;
    } catch (const SftpFailure& refused) {
      if (refused.kind() != SftpFailureKind::exists) {
        failure = std::current_exception();
        break;
      }
      if (attempt == kTemporaryNameTries) {
        // The eighth name was taken too. What stands there belongs to someone else, so the cleanup
        // below must leave it alone.
        ours = false;
        failure = std::current_exception();
        break;
      }
    } catch (...) {
      failure = std::current_exception();
      break;
    }
  }
  if (!failure && written) {
    try {
      QCoro::Task<void> checking = checkStillNoLink(browser, target, targetIsLink);
      co_await std::move(checking);
      // Someone who may write the folder may also have put a link in our file's place.
      QCoro::Task<void> checkingOurs = checkStillNoLink(browser, temporary, false);
      co_await std::move(checkingOurs);
      QCoro::Task<void> placing = replaceFile(browser, temporary, target);
      co_await std::move(placing);
      // The temporary file has become the target by now, so this return rightly skips the cleanup.
      co_return true;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Also runs after a write that failed halfway, when a partial file may or may not be there;
  // removeQuietly copes with both.
  if (ours) {
    QCoro::Task<void> cleaning = removeQuietly(browser, temporary);
    co_await std::move(cleaning);
  }
  if (failure) std::rethrow_exception(failure);
  co_return false;
}

QCoro::Task<void> SftpOps::removeQuietly(SftpBrowser& browser, QString path) {
  try {
    QCoro::Task<void> removing = browser.remove(path);
    co_await std::move(removing);
  } catch (...) {
    // What cannot be removed stays behind; the caller's outcome does not depend on it.
  }
}

// Splits at the last dot: "a.tar.gz" gives "a.tar" and ".gz". A name with no dot or a leading one
// is all stem, so ".config.json" is not split.
std::pair<QString, QString> SftpOps::splitExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  if (name.startsWith('.') || dot <= 0) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

// Stops at the first free name, after 1000 lookups at the most. Nothing is reserved: the name was
// free at that lookup, and creating it is left to the caller.
QCoro::Task<QString> SftpOps::uniqueName(SftpBrowser& browser, QString dir, QString name, QString label) {
  QCoro::Task<bool> looking = exists(browser, SftpPaths::join(dir, name));
  const bool taken = co_await std::move(looking);
  if (!taken) co_return name;
  for (int n = 1; n <= kMaxNameCandidates; ++n) {
    const QString candidate = candidateName(name, label, n);
    QCoro::Task<bool> lookingAgain = exists(browser, SftpPaths::join(dir, candidate));
    const bool candidateTaken = co_await std::move(lookingAgain);
    if (!candidateTaken) co_return candidate;
  }
  const QString wanted = SftpPaths::join(dir, name);
  throw SftpFailure(SftpFailureKind::exists, QStringLiteral("No free name for ") + name, wanted);
}

// For "a.txt" with label "copy", 0 gives "a.txt", 1 gives "a (copy).txt" and 2 gives "a (copy
// 2).txt".
QString SftpOps::candidateName(const QString& name, const QString& label, int n) {
  if (n <= 0) return name;
  const auto [stem, extension] = splitExtension(name);
  const QString suffix = n == 1 ? label : label + ' ' + QString::number(n);
  return stem + QStringLiteral(" (") + suffix + ')' + extension;
}

QCoro::Task<void> SftpOps::replaceFile(SftpBrowser& browser, QString from, QString to) {
  bool present = false;
  // Where rename replaces, `present` stays false and the single rename below does it all.
  // Elsewhere only an existing `to` needs the detour.
  if (!browser.renameReplaces()) {
    QCoro::Task<bool> looking = exists(browser, to);
    present = co_await std::move(looking);
  }
  if (!present) {
    QCoro::Task<void> renaming = browser.rename(from, to);
    co_await std::move(renaming);
    co_return;
  }
  const QString aside = to + QStringLiteral(".quorindal-old");
  QCoro::Task<bool> lookingAside = exists(browser, aside);
  const bool stale = co_await std::move(lookingAside);
  // rename does not replace on this side, so a leftover would block setting the old file aside. A
  // failure to clear it leaves both `to` and `from` as they were.
  if (stale) {
    QCoro::Task<void> clearing = browser.remove(aside);  // left by a save that was cut short
    co_await std::move(clearing);
  }
  QCoro::Task<void> settingAside = browser.rename(to, aside);
  co_await std::move(settingAside);
  std::exception_ptr failure;
  try {
    QCoro::Task<void> placing = browser.rename(from, to);
    co_await std::move(placing);
  } catch (...) {
    // Kept for later, because putting the old file back needs co_await, which a catch block does
    // not allow.
    failure = std::current_exception();
  }
  if (failure) {
    try {
      QCoro::Task<void> puttingBack = browser.rename(aside, to);
      co_await std::move(puttingBack);
    } catch (...) {
      // The original stays aside under its temporary name; the placing's failure is what is reported.
    }
    std::rethrow_exception(failure);
  }
  try {
    QCoro::Task<void> removing = browser.remove(aside);
    co_await std::move(removing);
  } catch (const SftpFailure&) {
    // The new file is in place; an aside copy left behind loses nothing.
  }
}

}  // namespace quorindal
