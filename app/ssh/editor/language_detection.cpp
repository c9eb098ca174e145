/*
 * Decides which language a text is written in, from its first lines and its file name. detect()
 * tries the head first: an interpreter line, then a modeline, then opening markup. Only when these
 * give nothing does the name decide, by whole name, by special prefix or suffix, and last by
 * extension, with plain text as the final answer. Each step yields an id, which of() pairs with
 * its label. The tables are built on first use and not changed afterwards, so calls share no other
 * state.
 */
#include "ssh/editor/language_detection.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>

#include <initializer_list>
#include <utility>

namespace quorindal {
namespace {

using Table = QHash<QString, QString>;

// Rows of keys that share one id.
Table tableOf(std::initializer_list<std::pair<std::initializer_list<const char*>, const char*>> rows) {
  // Keys are stored exactly as written and lookups are case-sensitive, so each table's keys must
  // have the case its caller looks up. A key listed twice would keep the id of its later row.
  Table table;
  for (const auto& [keys, id] : rows) {
    for (const char* key : keys) table.insert(QString::fromUtf8(key), QString::fromUtf8(id));
  }
  return table;
}

// A list and not a hash, because the order of the rows is the order that catalogue() hands out.
const QList<std::pair<QString, QString>>& labels() {
  static const QList<std::pair<QString, QString>> rows = {
      {"plaintext", "Texte"},
      {"apache", "Apache"},
      {"bash", "Shell"},
      {"c", "C"},
      {"cmake", "CMake"},
      {"cpp", "C++"},
      {"csharp", "C#"},
      {"css", "CSS"},
      {"dart", "Dart"},
      {"diff", "Diff"},
      {"django", "Django"},
      {"dockerfile", "Dockerfile"},
      {"dos", "Batch"},
      {"elixir", "Elixir"},
      {"erlang", "Erlang"},
      {"go", "Go"},
      {"gradle", "Gradle"},
      {"graphql", "GraphQL"},
      {"groovy", "Groovy"},
      {"handlebars", "Handlebars"},
      {"haskell", "Haskell"},
      {"http", "HTTP"},
      {"ini", "INI / TOML"},
      {"java", "Java"},
      {"javascript", "JavaScript"},
      {"json", "JSON"},
      {"kotlin", "Kotlin"},
      {"latex", "LaTeX"},
      {"less", "Less"},
      {"lua", "Lua"},
      {"makefile", "Makefile"},
      {"markdown", "Markdown"},
      {"nginx", "Nginx"},
      {"nix", "Nix"},
      {"objectivec", "Objective-C"},
      {"ocaml", "OCaml"},
      {"perl", "Perl"},
      {"pgsql", "PostgreSQL"},
      {"php", "PHP"},
      {"powershell", "PowerShell"},
      {"properties", "Properties / .env"},
      {"protobuf", "Protobuf"},
      {"python", "Python"},
      {"r", "R"},
      {"ruby", "Ruby"},
      {"rust", "Rust"},
      {"scala", "Scala"},
      {"scss", "SCSS"},
      {"sql", "SQL"},
      {"swift", "Swift"},
      {"twig", "Twig"},
      {"typescript", "TypeScript"},
      {"vim", "Vim script"},
      {"vue", "Vue"},
      {"xml", "XML / HTML"},
      {"yaml", "YAML"},
  };
  return rows;
}

// Whole names, in lower case because detect() lowers the name first. They are looked up before
// extensions and so can overrule them: "cmakelists.txt" is cmake although "txt" is plaintext, and
// "cargo.lock" is ini although "lock" is json.
const Table& fileNames() {
  static const Table table = tableOf({
      {{"makefile", "gnumakefile"}, "makefile"},
      {{"dockerfile", "containerfile"}, "dockerfile"},
      {{"vagrantfile", "gemfile", "rakefile", "podfile", "fastfile", "appfile", "brewfile"}, "ruby"},
      {{"jenkinsfile"}, "groovy"},
      {{"cmakelists.txt"}, "cmake"},
      {{"nginx.conf", "mime.types"}, "nginx"},
      {{"httpd.conf", "apache2.conf", ".htaccess"}, "apache"},
      {{".env", ".env.example", ".env.local", ".env.production", ".npmrc", ".yarnrc"}, "properties"},
      {{".editorconfig", "cargo.lock"}, "ini"},
      {{".bashrc", ".bash_profile", ".bash_aliases", ".profile", ".zshrc", ".zprofile", ".zshenv", ".tmux.conf",
        "crontab"},
       "bash"},
      {{".vimrc"}, "vim"},
      {{".htpasswd", ".gitignore", ".gitattributes", ".dockerignore", "sshd_config", "ssh_config", "config",
        "authorized_keys", "known_hosts", "hosts", "fstab", "passwd", "go.sum", "license"},
       "plaintext"},
      {{"composer.lock", "package-lock.json"}, "json"},
      {{"pubspec.lock", "procfile"}, "yaml"},
      {{"go.mod"}, "go"},
      {{"readme", "changelog"}, "markdown"},
  });
  return table;
}

// Keys are lower case and have no dot, matching what fromName() cuts off after the last one. An id
// used here needs no row in labels(): "erb" has none and is shown under its own id.
const Table& extensions() {
  static const Table table = tableOf({
      {{"dart"}, "dart"},
      {{"php", "phtml", "inc"}, "php"},
      {{"js", "mjs", "cjs", "jsx"}, "javascript"},
      {{"ts", "tsx", "mts"}, "typescript"},
      {{"json", "json5", "jsonc", "arb", "webmanifest", "lock"}, "json"},
      {{"yaml", "yml"}, "yaml"},
      {{"toml", "ini", "cfg", "conf", "editorconfig", "service", "timer", "socket", "desktop"}, "ini"},
      {{"properties", "env"}, "properties"},
      {{"sh", "bash", "zsh", "ksh", "fish"}, "bash"},
      {{"bat", "cmd"}, "dos"},
      {{"ps1", "psm1"}, "powershell"},
      {{"py", "pyw", "pyi"}, "python"},
      {{"rb", "rake", "gemspec"}, "ruby"},
      {{"erb"}, "erb"},
      {{"pl", "pm"}, "perl"},
      {{"lua"}, "lua"},
      {{"go"}, "go"},
      {{"rs"}, "rust"},
      {{"swift"}, "swift"},
      {{"kt", "kts"}, "kotlin"},
      {{"java"}, "java"},
      {{"gradle"}, "gradle"},
      {{"groovy"}, "groovy"},
      {{"scala"}, "scala"},
      {{"c", "h"}, "c"},
      {{"cc", "cpp", "cxx", "hpp", "hh"}, "cpp"},
      {{"mm", "m"}, "objectivec"},
      {{"cs"}, "csharp"},
      {{"html", "htm", "xhtml", "xml", "xsl", "xsd", "svg", "plist", "entitlements", "storyboard", "xib", "csproj",
        "svelte"},
       "xml"},
      {{"vue"}, "vue"},
      {{"css"}, "css"},
      {{"scss", "sass"}, "scss"},
      {{"less"}, "less"},
      {{"md", "markdown", "mdx"}, "markdown"},
      {{"pbxproj", "rst", "txt", "text", "log", "csv", "tsv"}, "plaintext"},
      {{"sql"}, "sql"},
      {{"psql", "pgsql"}, "pgsql"},
      {{"graphql", "gql"}, "graphql"},
      {{"proto"}, "protobuf"},
      {{"cmake"}, "cmake"},
      {{"mk", "mak"}, "makefile"},
      {{"diff", "patch"}, "diff"},
      {{"tex", "bib"}, "latex"},
      {{"r"}, "r"},
      {{"hs"}, "haskell"},
      {{"ex", "exs"}, "elixir"},
      {{"erl"}, "erlang"},
      {{"ml", "mli"}, "ocaml"},
      {{"nix"}, "nix"},
      {{"twig"}, "twig"},
      {{"hbs", "handlebars"}, "handlebars"},
      {{"http"}, "http"},
      {{"vim"}, "vim"},
      {{"htaccess"}, "apache"},
  });
  return table;
}

// The interpreter's name is looked up with its case untouched, unlike file names and modes, which
// is why "Rscript" keeps its capital.
const Table& interpreters() {
  static const Table table = tableOf({
      {{"bash", "sh", "zsh", "ksh", "dash", "fish"}, "bash"},
      {{"python", "python3", "python2"}, "python"},
      {{"node", "nodejs"}, "javascript"},
      {{"deno", "bun"}, "typescript"},
      {{"php"}, "php"},
      {{"ruby"}, "ruby"},
      {{"perl"}, "perl"},
      {{"dart"}, "dart"},
      {{"lua"}, "lua"},
      {{"pwsh"}, "powershell"},
      {{"Rscript"}, "r"},
  });
  return table;
}

// Maps the names that editors use in modelines to our ids. Keys are lower case because
// fromModeline() lowers what it captured. "text" is listed so that a modeline can make a file
// plain text whatever its extension says.
const Table& modeNames() {
  static const Table table = tableOf({
      {{"sh", "shell", "zsh"}, "bash"},
      {{"python"}, "python"},
      {{"ruby"}, "ruby"},
      {{"perl"}, "perl"},
      {{"php"}, "php"},
      {{"yaml"}, "yaml"},
      {{"json"}, "json"},
      {{"javascript", "js"}, "javascript"},
      {{"typescript"}, "typescript"},
      {{"dosini", "toml", "conf"}, "ini"},
      {{"nginx"}, "nginx"},
      {{"apache"}, "apache"},
      {{"dockerfile"}, "dockerfile"},
      {{"make"}, "makefile"},
      {{"markdown"}, "markdown"},
      {{"xml", "html"}, "xml"},
      {{"css"}, "css"},
      {{"sql"}, "sql"},
      {{"lua"}, "lua"},
      {{"go"}, "go"},
      {{"rust"}, "rust"},
      {{"c"}, "c"},
      {{"cpp"}, "cpp"},
      {{"java"}, "java"},
      {{"kotlin"}, "kotlin"},
      {{"swift"}, "swift"},
      {{"dart"}, "dart"},
      {{"vim"}, "vim"},
      {{"text"}, "plaintext"},
  });
  return table;
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text comes back. A
// text ending in a slash gives an empty string.
QString afterLastSlash(const QString& text) { return text.mid(text.lastIndexOf('/') + 1); }

// Takes the program from a "#!" line, with or without a blank after the mark. "#!/usr/bin/env -S
// python3 -u" splits into four words; env is passed over, then the option, and "python3" is looked
// up. None when the line has no mark, no program or an unknown one.
std::optional<QString> fromInterpreterLine(const QString& firstLine) {
  if (!firstLine.startsWith(QLatin1String("#!"))) return std::nullopt;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList words = firstLine.mid(2).trimmed().split(blanks, Qt::SkipEmptyParts);
  if (words.isEmpty()) return std::nullopt;
  QString interpreter = afterLastSlash(words.first());
  if (interpreter == QLatin1String("env") && words.size() > 1) {
    // Cleared first, so that env followed by nothing but options ends as an empty name, which no
    // table row matches.
    interpreter.clear();
    for (qsizetype i = 1; i < words.size(); ++i) {
      if (!words[i].startsWith('-')) {
        interpreter = afterLastSlash(words[i]);
        break;
      }
    }
  }
  // The exact name goes first, so names listed with a digit, such as "python3", match before
  // anything is cut off.
  if (const auto it = interpreters().constFind(interpreter); it != interpreters().constEnd()) return *it;
  // A name with a version ("python3.11") is looked up without it.
  static const QRegularExpression version(QStringLiteral("[0-9.]+$"));
  // Only trailing digits and dots are removed: "lua5.4" becomes "lua", and "python3.11" becomes
  // "python".
  QString bare = interpreter;
  bare.remove(version);
  if (const auto it = interpreters().constFind(bare); it != interpreters().constEnd()) return *it;
  return std::nullopt;
}

std::optional<QString> fromModeline(const QString& line) {
  // The first pattern reads Vim's form, so "# vim: set ft=yaml:" captures "yaml". The second reads
  // the Emacs form, with or without the "mode:" key: both "-*- mode: ruby -*-" and "-*- ruby -*-"
  // capture "ruby".
  static const QRegularExpression patterns[] = {
      QRegularExpression(QStringLiteral("\\b(?:vim?|ex):.*?\\b(?:ft|filetype|syntax|syn)\\s*=\\s*([A-Za-z0-9_+-]+)")),
      QRegularExpression(QStringLiteral("-\\*-\\s*(?:mode:\\s*)?([A-Za-z0-9_+-]+)")),
  };
  for (const QRegularExpression& pattern : patterns) {
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch()) continue;
    // A captured word that is not in the table does not end the search; the next pattern is still
    // tried. "-*- coding: utf-8 -*-" captures "coding", finds no row and gives none.
    if (const auto it = modeNames().constFind(match.captured(1).toLower()); it != modeNames().constEnd()) return *it;
  }
  return std::nullopt;
}

// Tries the strongest evidence first and returns none when the text says nothing, which leaves the
// decision to the file name. A modeline is checked before markup, so a first line opening with
// "<?php" and a later "vim: ft=html" give xml, not php.
std::optional<QString> fromHead(const QString& head) {
  // "\r\n" must stand first among the alternatives; otherwise each Windows line end would count as
  // two breaks, and the empty lines between would use up the five that are examined.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  const QStringList lines = head.split(lineBreak).mid(0, 5);
  QString first = lines.value(0);
  // Blanks before the first line's content are skipped, so an indented "#!" or "<?xml" still
  // counts. Modelines are searched in the untouched lines, as their patterns may match anywhere in
  // one.
  qsizetype start = 0;
  while (start < first.size() && first[start].isSpace()) ++start;
  first = first.mid(start);
  if (auto id = fromInterpreterLine(first)) return id;
  for (const QString& line : lines) {
    if (auto id = fromModeline(line)) return id;
  }
  if (first.startsWith(QLatin1String("<?xml"))) return QStringLiteral("xml");
  if (first.startsWith(QLatin1String("<?php"))) return QStringLiteral("php");
  static const QRegularExpression doctype(QStringLiteral("^<!doctype html"), QRegularExpression::CaseInsensitiveOption);
  // HTML has no id of its own and shares "xml". The doctype matches in either case, "<html" only
  // in lower case.
  if (doctype.match(first).hasMatch() || first.startsWith(QLatin1String("<html"))) return QStringLiteral("xml");
  return std::nullopt;
}

// Expects a lower-case name without folders. The order runs from the most specific rule to the
// least, since a later one would misread the name: "dockerfile.dev" would be looked up as
// extension "dev", and ".env.staging" as "staging", and both would end as plain text.
QString fromName(const QString& name) {
  if (const auto it = fileNames().constFind(name); it != fileNames().constEnd()) return *it;
  if (name.startsWith(QLatin1String(".env."))) return QStringLiteral("properties");
  if (name.startsWith(QLatin1String("dockerfile.")) || name.endsWith(QLatin1String(".dockerfile"))) {
    return QStringLiteral("dockerfile");
  }
  if (name.startsWith(QLatin1String("makefile."))) return QStringLiteral("makefile");
  if (name.endsWith(QLatin1String(".blade.php"))) return QStringLiteral("php");
  // Only the part after the last dot counts, so "archive.tar.gz" looks up "gz", finds no row and
  // becomes plaintext. A name that ends in a dot has no extension to look up.
  const qsizetype dot = name.lastIndexOf('.');
  if (dot >= 0 && dot < name.size() - 1) {
    if (const auto it = extensions().constFind(name.mid(dot + 1)); it != extensions().constEnd()) return *it;
  }
  return QStringLiteral("plaintext");
}

}  // namespace

// Searches the rows in turn, and an id without a row gets itself as label: "erb" gives id and
// label "erb". Any text is accepted, so an unknown id is not reported as an error.
DetectedLanguage LanguageDetection::of(const QString& id) {
  for (const auto& [known, label] : labels()) {
    if (known == id) return {id, label};
  }
  return {id, id};
}

const QList<DetectedLanguage>& LanguageDetection::catalogue() {
  // Built once, on the first call; the returned reference stays valid because the list is static.
  static const QList<DetectedLanguage> languages = [] {
    QList<DetectedLanguage> all;
    for (const auto& [id, label] : labels()) all.append({id, label});
    return all;
  }();
  return languages;
}

// Lowering the name lets "README" and "Main.CPP" match the tables. An empty head is treated like a
// missing one. A file "run.txt" starting with "#!/bin/sh" is bash because the head wins; without
// that line its extension makes it plaintext.
DetectedLanguage LanguageDetection::detect(const QString& path, const std::optional<QString>& head) {
  const QString name = afterLastSlash(path).toLower();
  if (head && !head->isEmpty()) {
    if (const std::optional<QString> id = fromHead(*head)) return of(*id);
  }
  return of(fromName(name));
}

}  // namespace quorindal
