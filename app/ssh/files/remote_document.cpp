/*
 * Holds the text rules and change checks that opening and saving a remote file rest on. On
 * reading, the line ending is detected and then normalized to "\n"; on writing, the remembered
 * ending is put back. A stamp taken from one entry is later compared with a fresh entry to tell
 * whether the file changed.
 */
#include "ssh/files/remote_document.h"

#include "ssh/files/sftp_paths.h"

namespace quorindal {

QString IndentStyle::toString() const {
  return tabs ? QStringLiteral("tabs") : QStringLiteral("spaces") + QString::number(width);
}

RemoteStamp RemoteStamp::of(const SftpEntry& entry) {
  return {entry.size, entry.modified, entry.mode, entry.uid, entry.gid};
}

bool RemoteStamp::matches(const SftpEntry& entry) const {
  // A field counts as different only when both sides know it, so a server that leaves out uid or
  // time cannot cause a conflict by that alone.
  auto differs = [](const auto& stamped, const auto& now) { return stamped && now && *stamped != *now; };
  if (differs(modified, entry.modified) || differs(mode, entry.mode)) return false;
  if (differs(uid, entry.uid) || differs(gid, entry.gid)) return false;
  if (!size) return true;
  return !entry.size || *entry.size == *size;
}

QString RemoteDocument::name() const { return SftpPaths::baseName(path); }

RemoteDocument RemoteDocument::copyWith(const QString& newPath, const Changes& changes) const {
  RemoteDocument copy = *this;
  copy.path = newPath;
  if (changes.text) copy.text = *changes.text;
  if (changes.language) copy.language = *changes.language;
  if (changes.stamp) copy.stamp = *changes.stamp;
  if (changes.mode) copy.mode = *changes.mode;
  copy.readOnly = ReadOnlyReason::none;
  return copy;
}

RemoteDocument draftDocument(const QString& path) {
  RemoteDocument draft;
  draft.path = path;
  draft.language = LanguageDetection::detect(path);
  draft.indent = {false, 2};
  return draft;
}

bool DocumentText::looksBinary(const QByteArray& bytes) { return bytes.left(8000).contains('\0'); }

// The most frequent ending wins. "a\r\nb\nc" has one pair and one lone "\n", and that tie gives
// lf, as does text without line breaks.
LineEnding DocumentText::detectLineEnding(const QString& text) {
  qsizetype pairs = 0, lone = 0, loneCr = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++pairs;
        // Steps over the "\n" of the pair, which would otherwise also count as a lone one.
        ++i;
      } else {
        ++loneCr;
      }
    } else if (text[i] == '\n') {
      ++lone;
    }
  }
  if (pairs > lone && pairs >= loneCr) return LineEnding::crlf;
  if (loneCr > lone && loneCr > pairs) return LineEnding::cr;
  return LineEnding::lf;
}

QString DocumentText::normalizeLineEndings(const QString& text) {
  QString result = text;
  // Pairs go first; replacing "\r" first would turn each "\r\n" into two line breaks.
  result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  result.replace('\r', '\n');
  return result;
}

// Expects normalized text: a "\r\n" already present would become "\r\r\n".
QString DocumentText::applyLineEnding(const QString& text, LineEnding ending) {
  QString result = text;
  if (ending == LineEnding::crlf) result.replace('\n', QStringLiteral("\r\n"));
  if (ending == LineEnding::cr) result.replace('\n', '\r');
  return result;
}

IndentStyle DocumentText::detectIndent(const QString& text) {
  int tabLines = 0, fourLines = 0, twoLines = 0;
  for (const QStringView line : QStringView(text).split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    if (line.startsWith('\t')) {
      ++tabLines;
      continue;
    }
    qsizetype spaces = 0;
    while (spaces < line.size() && line[spaces] == ' ') ++spaces;
    // Multiples of four count only here, so lines indented by 2, 4 and 2 give two against one and
    // a width of 2. Odd counts are ignored.
    if (spaces > 0 && spaces % 4 == 0) {
      ++fourLines;
    } else if (spaces > 0 && spaces % 2 == 0) {
      ++twoLines;
    }
  }
  if (tabLines > fourLines + twoLines) return {true, 4};
  if (twoLines > fourLines) return {false, 2};
  return {false, 4};
}

}  // namespace quorindal
