#pragma once

// Small tests and names around encrypted export files, and the queue of such files that the
// operating system asked the application to open before the vault screens could take them.

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace quorindal {

class VaultExportFile {
 public:
  // Files above this size are refused before they are parsed.
  static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
  static inline const QString kFormat = QStringLiteral("quorindal-export");
  static constexpr int kVersion = 1;
  static inline const QString kDefaultExtension = QStringLiteral("qd");

  // The "format" tags read: ours first, then those of the earlier product names.
  static const QStringList& acceptedFormats();

  // True for a non-empty file of at most kMaxBytes whose bytes are a JSON object with one of
  // the accepted "format" tags; the payload is not looked at.
  static bool looksLikeExport(const QByteArray& bytes);
  // "quorindal-2026-03-05.qd" for that date and the extension "qd".
  static QString defaultFileName(const QDate& date, const QString& extension = kDefaultExtension);
  // "qd" or "quorindal"; anything else becomes "qd".
  static QString normalizeExtension(const QString& extension);
  // The lower-cased extension of the last path element; empty for "archive", ".qd", "name.".
  static QString extensionOf(const QString& path);
  static bool isVaultFileName(const QString& nameOrPath);
  // A "file" or "content" URI whose decoded path names a vault file.
  static bool isVaultFileUri(const QUrl& uri);

  // The bytes of the file at `path`. A file above kMaxBytes is refused from its size alone
  // (VaultException "corrupted" "export file too large"); a read failure is a FileException.
  static QByteArray readFile(const QString& path);
  // Writes an export file owner-only through a temporary beside it: a write that fails (a full
  // disk) leaves any file already at `path` whole and no temporary behind, and throws
  // FileException naming the system's reason.
  static void writeFile(const QString& path, const QByteArray& bytes);
};

// Vault files the system asked us to open (a double-click on an export file), held until the
// vault screens can offer the import. One instance per process.
class VaultFileOpens : public QObject {
  Q_OBJECT

 public:
  static VaultFileOpens& instance();

  // Keeps the URI as the pending one (replacing an earlier one) and announces it; false, and
  // nothing kept, when it does not name a vault file.
  bool add(const QUrl& uri);
  // The pending URI, which is then cleared.
  std::optional<QUrl> take();
  // The pending URI, left in place.
  const std::optional<QUrl>& pending() const { return pending_; }
  // After this, accepted URIs are still kept but no longer announced.
  void closeStream() { closed_ = true; }

 Q_SIGNALS:
  // The stream of accepted URIs.
  void opened(const QUrl& uri);

 private:
  std::optional<QUrl> pending_;
  bool closed_ = false;
};

}  // namespace quorindal
