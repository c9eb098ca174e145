#include "ssh/editor/code_format.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quorindal {
namespace {

enum class Strategy { none, brackets, tags, keywords, relative };

Strategy strategyOf(const QString& id) {
  static const QSet<QString> brackets = {"c",      "cpp",        "csharp", "css",    "dart",  "go",
                                         "java",   "javascript", "json",   "kotlin", "less",  "objectivec",
                                         "php",    "rust",       "scala",  "scss",   "swift", "typescript",
                                         "groovy", "gradle",     "nginx",  "apache"};
  static const QSet<QString> tags = {"xml", "vue"};
  static const QSet<QString> keywords = {"bash", "ruby", "lua", "elixir"};
  static const QSet<QString> relative = {"python", "yaml",       "makefile",   "markdown", "plaintext",
                                         "ini",    "properties", "dockerfile", "sql",      "pgsql"};
  if (brackets.contains(id)) return Strategy::brackets;
  if (tags.contains(id)) return Strategy::tags;
  if (keywords.contains(id)) return Strategy::keywords;
  if (relative.contains(id)) return Strategy::relative;
  return Strategy::none;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Without the leading and trailing runs of spaces and tabs.
QString trimBlanks(const QString& line) {
  qsizetype start = 0;
  qsizetype end = line.size();
  while (start < end && isBlank(line[start])) ++start;
  while (end > start && isBlank(line[end - 1])) --end;
  return line.mid(start, end - start);
}

class Unit {
 public:
  explicit Unit(const IndentStyle& style)
      : unit_(style.tabs ? QStringLiteral("\t") : QString(std::max(style.width, 0), u' ')) {}
  QString at(qsizetype level, const QString& trimmed) const {
    return unit_.repeated(std::max<qsizetype>(level, 0)) + trimmed;
  }

 private:
  QString unit_;
};

// The trimmed line without its quoted strings and comments.
QString codeOf(const QString& trimmed, const QString& id) {
  static const QSet<QString> hashComments = {"php", "nginx", "apache", "bash", "ruby"};
  const bool hashEnds = hashComments.contains(id);
  const bool dashesEnd = id == QLatin1String("lua");
  QString code;
  QChar quote;
  for (qsizetype i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    const QChar next = i + 1 < trimmed.size() ? trimmed[i + 1] : QChar();
    if (!quote.isNull()) {
      if (c == u'\\') {
        ++i;
      } else if (c == quote) {
        quote = QChar();
      }
      continue;
    }
    if (c == u'"' || c == u'\'' || c == u'`') {
      quote = c;
      continue;
    }
    if (c == u'/' && next == u'/') break;
    if (c == u'/' && next == u'*') {
      const qsizetype close = trimmed.indexOf(QLatin1String("*/"), i + 2);
      if (close < 0) break;
      i = close + 1;
      continue;
    }
    if (hashEnds && c == u'#') break;
    if (dashesEnd && c == u'-' && next == u'-') break;
    code += c;
  }
  return code;
}

bool isOpener(QChar c) { return c == u'{' || c == u'[' || c == u'('; }
bool isCloser(QChar c) { return c == u'}' || c == u']' || c == u')'; }

QStringList byBrackets(const QStringList& lines, const QString& id, const Unit& unit) {
  static const QRegularExpression caseLabel(QStringLiteral("^(case\\b.*|default\\s*):\\s*(//.*|/\\*.*)?$"));
  const bool styleSheet = id == QLatin1String("css") || id == QLatin1String("scss") || id == QLatin1String("less");
  qsizetype level = 0;
  qsizetype caseLevel = -1;
  bool inComment = false;
  QStringList out;
  for (const QString& line : lines) {
    const QString trimmed = trimBlanks(line);
    if (trimmed.isEmpty()) {
      out << QString();
      continue;
    }
    if (inComment) {
      // Continuation lines of a block comment line up under its first star.
      out << unit.at(level, QStringLiteral(" ") + trimmed);
      if (trimmed.contains(QLatin1String("*/"))) inComment = false;
      continue;
    }
    const QString code = codeOf(trimmed, id);
    qsizetype leading = 0;
    for (const QChar c : code) {
      if (isCloser(c)) {
        ++leading;
      } else if (!isBlank(c)) {
        break;
      }
    }
    const bool isCase = !styleSheet && caseLabel.match(code).hasMatch();
    if (caseLevel >= 0 && level == caseLevel + 1 && (isCase || leading > 0)) {
      level = caseLevel;
      if (!isCase) caseLevel = -1;
    }
    if (isCase && caseLevel < 0) caseLevel = level;
    out << unit.at(level - leading, trimmed);
    qsizetype openers = 0;
    qsizetype closers = 0;
    for (const QChar c : code) {
      if (isOpener(c)) ++openers;
      if (isCloser(c)) ++closers;
    }
    level += openers - closers;
    if (isCase && openers == closers) ++level;
    if (caseLevel >= 0 && level < caseLevel) caseLevel = -1;
    level = std::max<qsizetype>(level, 0);
    if (trimmed.contains(QLatin1String("/*")) && !trimmed.contains(QLatin1String("*/"))) inComment = true;
  }
  return out;
}

QStringList byTags(const QStringList& lines, const Unit& unit) {
  static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z!?][\\w:.-]*)[^<>]*?(/?)>"));
  static const QRegularExpression rawEnd(QStringLiteral("^</(script|style)"));
  static const QSet<QString> empty = {"area", "base", "br",    "col",    "embed", "hr",  "img",      "input",
                                      "link", "meta", "param", "source", "track", "wbr", "!doctype", "?xml"};
  constexpr qsizetype kMost = 1048576;
  qsizetype level = 0;
  bool raw = false;
  QStringList out;
  for (const QString& line : lines) {
    const QString trimmed = trimBlanks(line);
    if (trimmed.isEmpty()) {
      out << QString();
      continue;
    }
    if (raw && !rawEnd.match(trimmed).hasMatch()) {
      out << unit.at(level, trimmed);
      continue;
    }
    raw = false;
    qsizetype change = 0;
    bool outdented = false;
    bool first = true;
    for (auto it = tag.globalMatch(trimmed); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      const QString name = match.captured(2).toLower();
      if (match.captured(1) == QLatin1String("/")) {
        --change;
        if (first && trimmed.startsWith(QLatin1String("</"))) outdented = true;
      } else {
        const bool noContent = match.captured(3) == QLatin1String("/") || name.startsWith(u'!') || empty.contains(name);
        if (!noContent) {
          ++change;
          if ((name == QLatin1String("script") || name == QLatin1String("style")) &&
              !trimmed.contains(QStringLiteral("</") + name)) {
            raw = true;
          }
        }
      }
      first = false;
    }
    out << unit.at(std::clamp<qsizetype>(level - (outdented ? 1 : 0), 0, kMost), trimmed);
    level = std::clamp<qsizetype>(level + change, 0, kMost);
  }
  return out;
}

struct KeywordRules {
  QRegularExpression opener, closer, middle, oneLiner;
  bool rubyLike = false;  // the trailing-condition one-liners of Ruby and Lua
};

const KeywordRules* keywordRules(const QString& id) {
  using R = QRegularExpression;
  static const KeywordRules bash{
      R(QStringLiteral("^(if|for|while|until|case|select)\\b|\\b(then|do)\\s*$|\\{\\s*$|\\(\\s*$")),
      R(QStringLiteral("^(fi|done|esac|\\}|\\))(?![\\w])")), R(QStringLiteral("^(else|elif|;;)\\b")),
      R(QStringLiteral("\\b(fi|done|esac)\\s*;?\\s*$"))};
  static const KeywordRules ruby{
      R(QStringLiteral("^(if|unless|while|until|for|case|def|class|module|begin)\\b|\\bdo(\\s*\\|[^|]*\\|)?\\s*$|"
                       "\\{\\s*$|\\[\\s*$|\\(\\s*$")),
      R(QStringLiteral("^(end|\\}|\\]|\\))(?![\\w])")), R(QStringLiteral("^(else|elsif|when|rescue|ensure)\\b")),
      R(QStringLiteral("\\bend\\s*$")), true};
  static const KeywordRules lua{
      R(QStringLiteral("^(if|for|while|function|local function|repeat)\\b|\\b(do|then)\\s*$|=\\s*function\\b|"
                       "\\{\\s*$|\\(\\s*$")),
      R(QStringLiteral("^(end|until|\\}|\\))(?![\\w])")), R(QStringLiteral("^(else|elseif)\\b")),
      R(QStringLiteral("\\bend\\s*$")), true};
  static const KeywordRules elixir{R(QStringLiteral("\\b(do|fn)\\s*(->)?\\s*$|\\{\\s*$|\\[\\s*$|\\(\\s*$")),
                                   R(QStringLiteral("^(end|\\}|\\]|\\))(?![\\w])")),
                                   R(QStringLiteral("^(else|rescue|catch|after)\\b")),
                                   R(QStringLiteral("\\bend\\s*$"))};
  if (id == QLatin1String("bash")) return &bash;
  if (id == QLatin1String("ruby")) return &ruby;
  if (id == QLatin1String("lua")) return &lua;
  if (id == QLatin1String("elixir")) return &elixir;
  return nullptr;
}

bool isOneLiner(const QString& code, const KeywordRules& rules) {
  if (rules.oneLiner.match(code).hasMatch()) return true;
  if (!rules.rubyLike) return false;
  static const QRegularExpression condition(QStringLiteral("^(if|unless|while|until)\\b"));
  static const QRegularExpression block(QStringLiteral("\\b(do|then)\\s*$"));
  static const QRegularExpression trailing(QStringLiteral("\\S\\s+(if|unless|while|until)\\s"));
  return condition.match(code).hasMatch() && !block.match(code).hasMatch() &&
         trailing.match(QStringLiteral(" ") + code).hasMatch();
}

QStringList byKeywords(const QStringList& lines, const QString& id, const Unit& unit) {
  const KeywordRules& rules = *keywordRules(id);
  qsizetype level = 0;
  QStringList out;
  for (const QString& line : lines) {
    const QString trimmed = trimBlanks(line);
    if (trimmed.isEmpty()) {
      out << QString();
      continue;
    }
    const QString code = trimBlanks(codeOf(trimmed, id));
    const bool closes = rules.closer.match(code).hasMatch();
    const bool middle = rules.middle.match(code).hasMatch();
    const qsizetype at = closes || middle ? std::max<qsizetype>(level - 1, 0) : level;
    out << unit.at(at, trimmed);
    if (middle || (rules.opener.match(code).hasMatch() && !isOneLiner(code, rules))) {
      level = at + 1;
    } else if (closes) {
      level = at;
    }
  }
  return out;
}

qsizetype widthOf(const QString& line) {
  qsizetype width = 0;
  for (const QChar c : line) {
    if (c == u' ') {
      ++width;
    } else if (c == u'\t') {
      width = (width / 4 + 1) * 4;
    } else {
      break;
    }
  }
  return width;
}

QStringList byRelative(const QStringList& lines, const QString& id, const Unit& unit) {
  const bool makefile = id == QLatin1String("makefile");
  QList<qsizetype> widths{0};
  QStringList out;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) {
      out << QString();
      continue;
    }
    const QString trimmed = trimBlanks(line);
    // Recipe lines of a makefile must keep their tab.
    if (makefile && line.startsWith(u'\t')) {
      out << QStringLiteral("\t") + trimmed;
      continue;
    }
    const qsizetype width = widthOf(line);
    while (widths.size() > 1 && width < widths.last()) widths.removeLast();
    if (width > widths.last()) widths.append(width);
    out << unit.at(widths.size() - 1, trimmed);
  }
  return out;
}

}  // namespace

bool CodeFormat::supports(const QString& languageId) { return strategyOf(languageId) != Strategy::none; }

QString CodeFormat::reindent(const QString& text, const QString& languageId, const IndentStyle& indent) {
  const Strategy strategy = strategyOf(languageId);
  if (strategy == Strategy::none) return text;
  const bool crlf = text.contains(QLatin1String("\r\n"));
  QString lf = text;
  lf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const QStringList lines = lf.split(u'\n');
  const Unit unit(indent);
  QStringList out;
  switch (strategy) {
    case Strategy::brackets:
      out = byBrackets(lines, languageId, unit);
      break;
    case Strategy::tags:
      out = byTags(lines, unit);
      break;
    case Strategy::keywords:
      out = byKeywords(lines, languageId, unit);
      break;
    case Strategy::relative:
      out = byRelative(lines, languageId, unit);
      break;
    case Strategy::none:
      return text;
  }
  return out.join(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

}  // namespace quorindal
