#pragma once

#include "ssh/editor/language_detection.h"
#include "ssh/files/sftp_entry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

enum class LineEnding { lf, crlf, cr };
enum class DocumentEncoding { utf8, latin1 };
// Why a document cannot be saved in place; `none` when it can.
enum class ReadOnlyReason { none, noPermission, latin1, binary, tooLarge };

struct IndentStyle {
  bool tabs = false;
  int width = 4;
  // "tabs", or "spaces" and the width ("spaces4").
  QString toString() const;
  bool operator==(const IndentStyle&) const = default;
};

// What a document remembers of the file it last read or wrote.
struct RemoteStamp {
  std::optional<qint64> size;
  std::optional<QDateTime> modified;
  // A chmod or chown changes neither size nor time, and still changes the file.
  std::optional<int> mode;
  std::optional<qint64> uid;
  std::optional<qint64> gid;

  static RemoteStamp of(const SftpEntry& entry);
  // Whether the entry still looks like the stamped file (an empty stamp matches anything).
  bool matches(const SftpEntry& entry) const;
  bool operator==(const RemoteStamp&) const = default;
};

// An open text document: a value, replaced by a new one after every save.
struct RemoteDocument {
  QString path;
  QString text;  // line endings turned into "\n"; empty for documents that cannot be edited
  DetectedLanguage language;
  LineEnding lineEnding = LineEnding::lf;
  IndentStyle indent;
  DocumentEncoding encoding = DocumentEncoding::utf8;
  RemoteStamp stamp;
  std::optional<int> mode;
  ReadOnlyReason readOnly = ReadOnlyReason::none;
  std::optional<QByteArray> bytes;  // kept only for documents refused as binary

  QString name() const;

  struct Changes {
    std::optional<QString> text;
    std::optional<DetectedLanguage> language;
    std::optional<RemoteStamp> stamp;
    std::optional<int> mode;
  };
  // A copy for `path`; a copy is always writable (readOnly none).
  RemoteDocument copyWith(const QString& newPath, const Changes& changes) const;

  bool operator==(const RemoteDocument&) const = default;
};

// A new, never saved document (no server access).
RemoteDocument draftDocument(const QString& path);

// The text rules documents are read and written by.
class DocumentText {
 public:
  // A zero byte among the first 8000.
  static bool looksBinary(const QByteArray& bytes);
  static LineEnding detectLineEnding(const QString& text);
  static QString normalizeLineEndings(const QString& text);
  static QString applyLineEnding(const QString& text, LineEnding ending);
  static IndentStyle detectIndent(const QString& text);
};

}  // namespace quorindal
