/*
 * Sorts directory entries into kinds and converts permission bits to and from text. Classification
 * stops at the first sign that settles it: link, folder, extension table, the language detected
 * from the name, and for plain text the name tables and then the execute bits. It reads those bits
 * by position from the ten-character form that modeText() builds, so the two must keep the same
 * layout. The lookup tables are built on first use and only read afterwards.
 */
#include "ssh/files/file_kinds.h"

#include "ssh/editor/language_detection.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <utility>

namespace quorindal {
namespace {

using Names = QSet<QString>;

// Looked up in this order; the first set holding the extension gives the kind.
const std::array<std::pair<FileKind, Names>, 6>& extensionKinds() {
  static const std::array<std::pair<FileKind, Names>, 6> kinds = {{
      {FileKind::image,
       {"png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "ico", "icns", "tiff", "tif", "heic", "avif", "psd", "ai"}},
      {FileKind::audio, {"mp3", "wav", "flac", "aac", "ogg", "oga", "m4a", "wma", "aiff", "opus", "mid", "midi"}},
      {FileKind::video, {"mp4", "mov", "mkv", "avi", "webm", "m4v", "wmv", "mpg", "mpeg", "flv"}},
      {FileKind::archive, {"zip", "gz", "tgz", "bz2", "tbz", "xz",  "txz", "zst", "7z",  "rar", "tar", "lz",
                           "lz4", "br", "deb", "rpm", "apk", "aab", "ipa", "dmg", "iso", "jar", "war"}},
      {FileKind::document,
       {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "rtf", "pages", "numbers", "key",
        "epub"}},
      {FileKind::executable, {"so", "dylib", "dll", "exe", "bin", "o", "a", "class", "pyc", "wasm", "appimage"}},
  }};
  return kinds;
}

const Names& plainTextData() {
  static const Names names = {"csv",     "tsv",    "log",   "lock",  "sqlite", "db",  "db3",
                              "sqlite3", "ndjson", "jsonl", "plist", "conf",   "cfg", "cnf"};
  return names;
}

const Names& textNames() {
  static const Names names = {"txt", "text", "nfo", "readme", "license", "authors", "changelog", "todo"};
  return names;
}

// Language ids that are not plain code, in lookup order.
const std::array<std::pair<FileKind, Names>, 4>& languageKinds() {
  static const std::array<std::pair<FileKind, Names>, 4> kinds = {{
      {FileKind::script, {"bash", "powershell", "dos", "makefile", "dockerfile", "cmake", "gradle", "vim"}},
      {FileKind::data,
       {"json", "yaml", "ini", "properties", "sql", "pgsql", "graphql", "protobuf", "csv", "nginx", "apache", "http",
        "diff"}},
      {FileKind::markup, {"xml", "markdown", "latex", "handlebars", "twig", "django"}},
      {FileKind::style, {"css", "scss", "less"}},
  }};
  return kinds;
}

// The part after the last dot, so "a.tar.gz" gives "gz". Empty without a dot, for a single leading
// dot (".profile") and for a trailing one ("name."). Expects lower case, as the tables hold
// nothing else.
QString extensionOf(const QString& lowerName) {
  const qsizetype dot = lowerName.lastIndexOf('.');
  if (dot <= 0 || dot == lowerName.size() - 1) return {};
  return lowerName.mid(dot + 1);
}

}  // namespace

FileKindInfo FileKinds::classify(const QString& name, bool isDir, bool isLink, const std::optional<QString>& modeText) {
  FileKindInfo info;
  // Set before the early returns, so hidden links and folders carry it too.
  info.hidden = name.startsWith('.') && name != QLatin1String(".") && name != QLatin1String("..");
  // Links are tested before folders: an entry flagged as both, such as a link to a folder, becomes
  // a symlink.
  if (isLink) {
    info.kind = FileKind::symlink;
    return info;
  }
  if (isDir) {
    info.kind = FileKind::folder;
    return info;
  }
  const QString lower = name.toLower();
  const QString extension = extensionOf(lower);
  // An empty extension is in none of the sets, so such names fall through to the detection below.
  for (const auto& [kind, extensions] : extensionKinds()) {
    if (extensions.contains(extension)) {
      info.kind = kind;
      return info;
    }
  }
  if (lower.endsWith(QLatin1String(".tar.gz")) || lower.endsWith(QLatin1String(".tar.xz")) ||
      lower.endsWith(QLatin1String(".tar.bz2"))) {
    info.kind = FileKind::archive;
    return info;
  }
  const DetectedLanguage language = LanguageDetection::detect(name);
  if (language.isPlainText()) {
    if (plainTextData().contains(extension)) {
      info.kind = FileKind::data;
    } else if (textNames().contains(extension) || textNames().contains(lower)) {
      // Matches "notes.txt" by its extension and "README" by its whole lower-cased name.
      info.kind = FileKind::text;
    } else if (modeText && modeText->size() > 9 &&
               (modeText->at(3) == 'x' || modeText->at(6) == 'x' || modeText->at(9) == 'x')) {
      // Places 3, 6 and 9 hold the execute letters of owner, group and others; place 0 is the
      // type. The size test keeps at(9) within the text.
      info.kind = FileKind::executable;
    } else {
      // Nothing recognised the name: "notes" counts as text, "notes.xyz" as other.
      info.kind = extension.isEmpty() ? FileKind::text : FileKind::other;
    }
    return info;
  }
  // A detected language means code unless one of the sets below claims its id.
  info.kind = FileKind::code;
  for (const auto& [kind, ids] : languageKinds()) {
    if (ids.contains(language.id)) {
      info.kind = kind;
      break;
    }
  }
  return info;
}

QString modeText(std::optional<int> mode, bool isDir, bool isLink) {
  QString text(isLink ? QStringLiteral("l") : isDir ? QStringLiteral("d") : QStringLiteral("-"));
  if (!mode) return text + QStringLiteral("---------");
  const int bits = *mode;
  struct Group {
    int shift;
    int special;
    QChar setExecutable;
    QChar setOnly;
  };
  // Each row pairs a permission group with the special bit shown in its execute place. 04755 gives
  // "rwsr-xr-x", while 04644 gives "rwSr--r--": the capital says that the execute bit below it is
  // missing.
  const Group groups[] = {{6, 04000, 's', 'S'}, {3, 02000, 's', 'S'}, {0, 01000, 't', 'T'}};
  for (const Group& group : groups) {
    const int rwx = (bits >> group.shift) & 07;
    text += (rwx & 04) ? 'r' : '-';
    text += (rwx & 02) ? 'w' : '-';
    const bool executable = (rwx & 01) != 0;
    if (bits & group.special) {
      text += executable ? group.setExecutable : group.setOnly;
    } else {
      text += executable ? 'x' : '-';
    }
  }
  return text;
}

QString octalText(int mode) {
  // Drops the file type bits, so 0100644 gives "644". A fourth digit appears only when a special
  // bit is set.
  const int bits = mode & 07777;
  return QString::number(bits, 8).rightJustified(bits > 0777 ? 4 : 3, '0');
}

std::optional<int> parseOctalMode(const QString& text) {
  // Digits only, so a sign, a prefix or an 8 is refused here and the conversion below cannot fail.
  static const QRegularExpression octal(QStringLiteral("^[0-7]{3,4}$"));
  const QString trimmed = text.trimmed();
  if (!octal.match(trimmed).hasMatch()) return std::nullopt;
  return trimmed.toInt(nullptr, 8) & 07777;
}

}  // namespace quorindal
