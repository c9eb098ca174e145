/*
 * Reads remote files into editable documents and writes them back through an SftpBrowser. Opening
 * checks size, content, encoding and permission in turn, and the outcome is either an editable
 * document or one marked with the reason it is read-only. Both ways of saving look at the file on
 * the server first, stop there on a conflict, and otherwise share one write step. That step ends
 * with a fresh stamp, which the next save compares against, so callers must go on with the
 * returned document rather than the one they passed in.
 */
#include "ssh/files/remote_documents.h"

#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_ops.h"

#include <QStringDecoder>

namespace quorindal {
namespace {

constexpr int kHeadLength = 512;
constexpr int kDocumentOwnerOnly = 0600;

// Returns nothing for malformed UTF-8, which makes open() fall back to Latin-1. ConvertInitialBom
// keeps a leading byte order mark as the first character of the text, so that encoding the text
// again writes it back.
std::optional<QString> strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  // decode() does its work only when the result becomes a QString, so the text must be built
  // before hasError() is asked.
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

RemoteDocuments::RemoteDocuments(SftpBrowser& browser, qint64 limit, Identity identity)
    : browser_(browser), limit_(limit), identity_(std::move(identity)) {}

RemoteDocument RemoteDocuments::refused(const QString& path, const SftpEntry& entry, ReadOnlyReason reason,
                                        std::optional<QByteArray> bytes) const {
  RemoteDocument document;
  document.path = path;
  document.language = LanguageDetection::detect(path);
  document.indent = {false, 4};
  document.stamp = RemoteStamp::of(entry);
  document.mode = entry.mode;
  document.readOnly = reason;
  document.bytes = std::move(bytes);
  return document;
}

// Tests a single permission class, owner before group before others, as POSIX does. With mode 0464
// the owner gets false, although the group bits would allow writing. When the ids or the mode are
// unknown the answer is true, and a refusal then shows only on saving.
QCoro::Task<bool> RemoteDocuments::mayWrite(SftpEntry entry) {
  if (!identity_ || !entry.mode) co_return true;
  QCoro::Task<std::optional<UserIds>> asking = identity_();
  const std::optional<UserIds> ids = co_await std::move(asking);
  // Uid 0 is root, whom the mode bits do not keep from writing.
  if (!ids || !ids->uid || *ids->uid == 0) co_return true;
  const int mode = *entry.mode;
  if (entry.uid == ids->uid) co_return (mode & 0200) != 0;
  if (!ids->gid || entry.gid != ids->gid) co_return (mode & 0002) != 0;
  co_return (mode & 0020) != 0;
}

QCoro::Task<RemoteDocument> RemoteDocuments::open(QString path) {
  QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(path, true);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (!entry) throw SftpFailure(SftpFailureKind::notFound, QStringLiteral("No such file: ") + path, path);
  if (entry->isDir) throw SftpFailure(SftpFailureKind::other, QStringLiteral("Is a directory: ") + path, path);
  if (entry->size.value_or(0) > limit_) co_return refused(path, *entry, ReadOnlyReason::tooLarge);

  QCoro::Task<QByteArray> reading = browser_.download(path, {}, limit_);
  const QByteArray bytes = co_await std::move(reading);
  // The reported size may be absent or out of date by now, so the bytes received are measured as
  // well.
  if (bytes.size() > limit_) co_return refused(path, *entry, ReadOnlyReason::tooLarge);
  if (DocumentText::looksBinary(bytes)) co_return refused(path, *entry, ReadOnlyReason::binary, bytes);

  RemoteDocument document;
  document.path = path;
  QString decoded;
  if (std::optional<QString> utf8 = strictUtf8(bytes)) {
    decoded = std::move(*utf8);
  } else {
    decoded = QString::fromLatin1(bytes);
    document.encoding = DocumentEncoding::latin1;
  }
  // Must run before normalizing, which leaves no "\r" to detect.
  document.lineEnding = DocumentText::detectLineEnding(decoded);
  document.text = DocumentText::normalizeLineEndings(decoded);
  document.language = LanguageDetection::detect(path, document.text.left(kHeadLength));
  // write() encodes as UTF-8, so saving in place would change the file's encoding: an "é" stored
  // as the byte E9 would become C3 A9.
  if (document.encoding == DocumentEncoding::latin1) {
    document.readOnly = ReadOnlyReason::latin1;
  } else {
    QCoro::Task<bool> testing = mayWrite(*entry);
    const bool writable = co_await std::move(testing);
    document.readOnly = writable ? ReadOnlyReason::none : ReadOnlyReason::noPermission;
  }
  document.indent = DocumentText::detectIndent(document.text);
  // The stamp comes from the entry read before the download, so a change made to the file
  // meanwhile can still show up as a conflict on the next save.
  document.stamp = RemoteStamp::of(*entry);
  document.mode = entry->mode;
  co_return document;
}

QCoro::Task<RemoteDocument> RemoteDocuments::reload(RemoteDocument document) {
  QCoro::Task<RemoteDocument> opening = open(document.path);
  co_return co_await std::move(opening);
}

// A file that has disappeared since it was read is no conflict and is created again. `force` skips
// the stamp comparison only; a read-only document is still refused.
QCoro::Task<SaveOutcome> RemoteDocuments::save(RemoteDocument document, QString text, bool force) {
  if (document.readOnly != ReadOnlyReason::none) co_return SaveOutcome{SaveStatus::readOnly, {}, {}};
  QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(document.path, true);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (!force && entry && !document.stamp.matches(*entry)) co_return SaveOutcome{SaveStatus::conflict, {}, entry};
  // Copied out first, because the document is moved into the same call that needs its path.
  const QString path = document.path;
  QCoro::Task<RemoteDocument> writing = write(std::move(document), path, std::move(text), entry);
  RemoteDocument written = co_await std::move(writing);
  co_return SaveOutcome{SaveStatus::saved, std::move(written), {}};
}

QCoro::Task<SaveOutcome> RemoteDocuments::saveAs(RemoteDocument document, QString path, QString text, bool overwrite) {
  // These two kinds carry no text to save. Latin-1 documents and those without write permission
  // do, so they may be saved under another path.
  if (document.readOnly == ReadOnlyReason::binary || document.readOnly == ReadOnlyReason::tooLarge) {
    co_return SaveOutcome{SaveStatus::readOnly, {}, {}};
  }
  QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(path, true);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (entry && !overwrite) co_return SaveOutcome{SaveStatus::conflict, {}, entry};
  RemoteDocument moved = document.copyWith(path, {.language = LanguageDetection::detect(path, text.left(kHeadLength))});
  QCoro::Task<RemoteDocument> writing = write(std::move(moved), path, std::move(text), entry);
  RemoteDocument written = co_await std::move(writing);
  co_return SaveOutcome{SaveStatus::saved, std::move(written), {}};
}

QCoro::Task<RemoteDocument> RemoteDocuments::write(RemoteDocument document, QString path, QString text,
                                                   std::optional<SftpEntry> existing) {
  const QByteArray bytes = DocumentText::applyLineEnding(text, document.lineEnding).toUtf8();

  // Through a link, the file it points to is the one replaced; the link stays a link.
  QString target = path;
  QCoro::Task<std::optional<SftpEntry>> ownStatus = browser_.stat(path, false);
  const std::optional<SftpEntry> own = co_await std::move(ownStatus);
  // A link is resolved only when something stands behind it. With `existing` empty, the target
  // stays the link's own path and targetIsLink becomes true.
  if (own && own->isLink && existing) {
    QCoro::Task<QString> resolving = browser_.realPath(path);
    target = co_await std::move(resolving);
  }
  const bool targetIsLink = target == path && own && own->isLink;

  // The file keeps its owner and its mode as they are now (a mode tightened while the
  // document was open stays tight), both set on the new file before the text reaches it.
  NewFileAttrs attrs;
  attrs.mode = existing && existing->mode ? existing->mode : document.mode;
  // The existing file's mode is unknown here, so the new one gets the narrowest mode instead of
  // one that might admit more readers.
  if (!attrs.mode && existing) attrs.mode = kDocumentOwnerOnly;
  // Owner and group are handed on only as a pair.
  if (existing && existing->uid && existing->gid) {
    attrs.uid = existing->uid;
    attrs.gid = existing->gid;
  }
  attrs.modeRequired = existing.has_value();  // a new file may keep the owner-only mode
  QCoro::Task<bool> placing =
      SftpOps::placeNewVersion(browser_, target, targetIsLink, [bytes, attrs](SftpBrowser& files, QString temporary) {
        return files.uploadNew(std::move(temporary), bytes, attrs);
      });
  const bool placed = co_await std::move(placing);
  if (!placed) {
    // The new file cannot be given the file's owner or mode: the text goes into the file itself.
    QCoro::Task<void> checking = SftpOps::checkStillNoLink(browser_, target, targetIsLink);
    co_await std::move(checking);
    QCoro::Task<void> overwriting = browser_.upload(target, bytes);
    co_await std::move(overwriting);
  }

  // Stamps the file as it stands after the write. With the old stamp, the next save would take
  // this one for somebody else's change.
  QCoro::Task<std::optional<SftpEntry>> finalStatus = browser_.stat(path, true);
  const std::optional<SftpEntry> saved = co_await std::move(finalStatus);
  // If nothing is found, only the byte count is stamped; the unknown fields then match any value.
  RemoteStamp stamp = saved ? RemoteStamp::of(*saved) : RemoteStamp{bytes.size(), std::nullopt};
  RemoteDocument::Changes changes{.text = text, .stamp = stamp};
  changes.mode = saved && saved->mode ? saved->mode : document.mode;
  co_return document.copyWith(path, changes);
}

}  // namespace quorindal
