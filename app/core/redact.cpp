#include "core/redact.h"

#include <QRegularExpression>

#include <vector>

namespace quorindal {
namespace {

const QString kMarker = QStringLiteral("[secret]");

// The masking rules are written in ECMAScript syntax. PCRE2's \s is ASCII-only while
// ECMAScript's also covers Unicode spaces (no-break space, ideographic space, BOM …); this is
// the ECMAScript set, for use inside a character class.
const QString kJsSpaceClassBody = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

bool isJsSpace(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x20 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 ||
         u == 0xFEFF;
}

// Rewrites every \s of an ECMAScript pattern into the ECMAScript space set.
QString withJsSpaces(const QString& pattern) {
  QString out;
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const QChar next = pattern[i + 1];
      if (next == 's') {
        out += inClass ? kJsSpaceClassBody : "[" + kJsSpaceClassBody + "]";
      } else {
        out += c;
        out += next;
      }
      ++i;
      continue;
    }
    if (c == '[' && !inClass)
      inClass = true;
    else if (c == ']' && inClass)
      inClass = false;
    out += c;
  }
  return out;
}

// A failed attempt at `start` proves that every later start up to the returned position fails
// too. Without it, inputs made of many candidate starts in one long run rescan that run from
// each start: quadratic time on a large text.
using SkipAfterFailure = qsizetype (*)(const QString& text, qsizetype start);

// "://user:" followed by a password run that did not end in "@": later "://" inside that run
// reach the same end and fail alike.
qsizetype skipUrlPassword(const QString& text, qsizetype start) {
  const qsizetype n = text.size();
  qsizetype i = start + 3;
  while (i < n && text[i] != '/' && text[i] != ':' && text[i] != '@' && !isJsSpace(text[i])) ++i;
  if (i == start + 3 || i >= n || text[i] != ':') return start + 1;
  ++i;
  while (i < n && text[i] != '@' && !isJsSpace(text[i])) ++i;
  return i;
}

// A JWT start that failed: later starts in the same base64url run have a shorter first part
// and the same remainder, so they fail too.
qsizetype skipTokenRun(const QString& text, qsizetype start) {
  const qsizetype n = text.size();
  qsizetype i = start;
  while (i < n) {
    const char16_t u = text[i].unicode();
    const bool inRun =
        (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!inRun) break;
    ++i;
  }
  return std::max(i, start + 1);
}

struct Rule {
  QRegularExpression pattern;
  QRegularExpression candidate;  // where a match may start; only with `skip`
  SkipAfterFailure skip = nullptr;
};

QRegularExpression compile(const QString& ecmaPattern, bool ignoreCase = false) {
  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
  if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
  QRegularExpression re(withJsSpaces(ecmaPattern), options);
  re.optimize();
  Q_ASSERT(re.isValid());
  return re;
}

const std::vector<Rule>& rules() {
  static const std::vector<Rule> all = [] {
    const QString value = QStringLiteral(R"((?:'[^']*'|"[^"]*"|[^\s'"]+))");
    std::vector<Rule> r;
    // PEM private-key block, to its END line or to the end of the text ("$" without
    // multi-line mode; PCRE's "$" would also stop before a final line feed, hence \z).
    r.push_back(
        {compile(R"(-----BEGIN [A-Z ]*PRIVATE KEY-----[\s\S]*?(?:-----END [A-Z ]*PRIVATE KEY-----|\z))"), {}, nullptr});
    // -p directly followed by its value.
    r.push_back({compile(R"((\s-p))" + value), {}, nullptr});
    // Password-like long or short options.
    r.push_back(
        {compile(
             R"((--?(?:password|passwd|pass|pwd|secret|token|api[-_]?key|access[-_]?key|private[-_]?key|client[-_]?secret)(?:=|\s+)))" +
                 value,
             true),
         {},
         nullptr});
    // Upper-case environment assignments naming a secret. Same matches as
    // \b[A-Z0-9_]*(?:WORD)[A-Z0-9_]*= (the name must run unbroken up to "="), written so that a
    // long name without "=" is scanned once rather than once per split.
    r.push_back(
        {compile(
             R"(\b(?=[A-Z0-9_]*?(?:PASSWORD|PASSWD|PASS|SECRET|TOKEN|API_KEY|APIKEY|ACCESS_KEY|PRIVATE_KEY))([A-Z0-9_]*+=))" +
             value),
         {},
         nullptr});
    // Authorisation headers; the word Bearer goes with the value.
    r.push_back(
        {compile(R"(((?:Authorization|X-Api-Key|X-Auth-Token)\s*:\s*)(?:Bearer\s+)?[^\s'"]+)", true), {}, nullptr});
    r.push_back({compile(R"((\bBearer\s+)[^\s'"]+)"), {}, nullptr});
    // URL password; the "@" stays.
    r.push_back({compile(R"((://[^/\s:@]+:)[^@\s]+(?=@))"), compile("://"), &skipUrlPassword});
    r.push_back({compile(R"(\b(?:sk|rk|pk)[-_](?:live|test|ant|proj)?[-_]?[A-Za-z0-9_-]{16,})"), {}, nullptr});
    r.push_back({compile(R"(\b(?:ghp|gho|ghu|ghs|ghr)_[A-Za-z0-9]{20,})"), {}, nullptr});
    r.push_back({compile(R"(\bAKIA[0-9A-Z]{16}\b)"), {}, nullptr});
    r.push_back({compile(R"(\bxox[abpr]-[A-Za-z0-9-]{10,})"), {}, nullptr});
    r.push_back({compile(R"(\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{5,})"), compile(R"(\beyJ)"),
                 &skipTokenRun});
    return r;
  }();
  return all;
}

QString replacement(const QRegularExpressionMatch& match) {
  if (match.lastCapturedIndex() >= 1 && match.capturedStart(1) >= 0) return match.captured(1) + kMarker;
  return kMarker;
}

QString applyRule(const Rule& rule, const QString& text) {
  QString out;
  qsizetype copied = 0;
  auto put = [&](const QRegularExpressionMatch& match) {
    out += QStringView(text).mid(copied, match.capturedStart() - copied);
    out += replacement(match);
    copied = match.capturedEnd();
  };
  if (!rule.skip) {
    auto it = rule.pattern.globalMatch(text);
    while (it.hasNext()) put(it.next());
  } else {
    // Each call would otherwise re-validate the whole subject; the text is already valid UTF-16.
    const auto options = QRegularExpression::DontCheckSubjectStringMatchOption;
    qsizetype from = 0;
    while (from <= text.size()) {
      const auto start = rule.candidate.match(text, from, QRegularExpression::NormalMatch, options);
      if (!start.hasMatch()) break;
      const qsizetype at = start.capturedStart();
      const auto match = rule.pattern.match(text, at, QRegularExpression::NormalMatch,
                                            options | QRegularExpression::AnchorAtOffsetMatchOption);
      if (match.hasMatch() && match.capturedLength() > 0) {
        put(match);
        from = match.capturedEnd();
      } else {
        from = rule.skip(text, at);
      }
    }
  }
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

// PCRE2 refuses subjects with unpaired surrogates (it would match nothing, so nothing would be
// masked) and must not be given them unchecked. Such code units cannot survive the UTF-8 the text is stored or shown in
// anyway.
QString withoutLoneSurrogates(const QString& text) {
  QString fixed = text;  // shares the data until a lone surrogate is written over
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      fixed[i] = QChar(QChar::ReplacementCharacter);
    }
  }
  return fixed;
}

}  // namespace

QString redactSecrets(const QString& text) {
  QString current = withoutLoneSurrogates(text);
  for (const Rule& rule : rules()) current = applyRule(rule, current);
  return current;
}

QString redactAndTruncate(const QString& text, int max) {
  max = std::max(max, 0);
  QString oneLine = text;
  oneLine.replace(QChar('\n'), QChar(' '));
  QString redacted = redactSecrets(oneLine);
  if (redacted.size() <= max) return redacted;
  return redacted.left(max) + QChar(0x2026);
}

}  // namespace quorindal
