/*
 * Searches the text of one editing controller and steps through or replaces the matches. Opening
 * find, a changed query or a toggled option runs refind, which computes the matches anew, picks
 * the current one and selects it in the editor. Edits arrive through textChanged and run refind
 * too, but leave the selection alone. Replacing writes the whole new text back and relies on that
 * signal to bring the matches up to date before the call returns.
 */
#include "ssh/editor/editor_find.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorindal {

EditorFindController::EditorFindController(EditingController& text) : text_(text) {
  connect(&text_, &EditingController::textChanged, this, [this] {
    if (state_.value() && !selecting_) refind(true);
  });
}

QList<FindMatch> EditorFindController::matchesIn(const QString& text, const QString& query, bool matchCase,
                                                 bool regex) {
  QList<FindMatch> matches;
  if (query.isEmpty()) return matches;
  QRegularExpression expression(
      regex ? query : QRegularExpression::escape(query),
      matchCase ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
  if (!expression.isValid()) return matches;
  QRegularExpressionMatchIterator it = expression.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch match = it.next();
    // An expression such as x* matches with length 0 where there is no x; only matches that cover
    // text are kept.
    if (match.capturedLength() > 0) matches << FindMatch{int(match.capturedStart()), int(match.capturedLength())};
  }
  return matches;
}

void EditorFindController::open(bool replaceMode) {
  FindState next = state_.value().value_or(kept_);
  next.replaceMode = replaceMode;
  state_.set(next);
  refind(false);
}

void EditorFindController::close() {
  if (!state_.value()) return;
  kept_ = *state_.value();
  // The offsets would be stale by the next open, which searches again; query, replacement and
  // options stay.
  kept_.matches.clear();
  kept_.current = -1;
  state_.set(std::nullopt);
}

void EditorFindController::setQuery(const QString& query) {
  if (!state_.value() || state_.value()->query == query) return;
  state_.update([&](std::optional<FindState>& s) { s->query = query; });
  refind(false);
}

void EditorFindController::setReplacement(const QString& replacement) {
  if (!state_.value()) return;
  state_.update([&](std::optional<FindState>& s) { s->replacement = replacement; });
}

void EditorFindController::toggleMatchCase() {
  if (!state_.value()) return;
  state_.update([](std::optional<FindState>& s) { s->matchCase = !s->matchCase; });
  refind(false);
}

void EditorFindController::toggleRegex() {
  if (!state_.value()) return;
  state_.update([](std::optional<FindState>& s) { s->regex = !s->regex; });
  refind(false);
}

// The first match at or after the caret becomes current on a new search; after an edit the
// first one at or after the old current start, so typing elsewhere does not jump around.
void EditorFindController::refind(bool keepPlace) {
  if (!state_.value()) return;
  const QString text = text_.text();
  const FindState before = *state_.value();
  QList<FindMatch> matches = matchesIn(text, before.query, before.matchCase, before.regex);
  int from = 0;
  if (keepPlace && before.hasResult()) {
    from = before.matches[before.current].start;
  } else {
    // The search starts at the anchor, which selectCurrent puts at the start of the match, so a
    // growing query can stay on it: in "xabc" the query "a" selects 1 to 2, and "ab" is again
    // looked for from 1, not from the caret at 2.
    const TextPosition caret = text_.selection().first;
    int line = 0, offset = 0;
    while (line < caret.line && offset < text.size()) {
      const int end = text.indexOf(QLatin1Char('\n'), offset);
      if (end < 0) break;
      offset = end + 1;
      ++line;
    }
    from = offset + caret.column;
  }
  int current = -1;
  if (!matches.isEmpty()) {
    const auto at =
        std::find_if(matches.begin(), matches.end(), [from](const FindMatch& m) { return m.start >= from; });
    // With no match at or after that place the search wraps to the first one.
    current = at == matches.end() ? 0 : int(at - matches.begin());
  }
  state_.update([&](std::optional<FindState>& s) {
    s->matches = std::move(matches);
    s->current = current;
  });
  if (!keepPlace) selectCurrent();
}

void EditorFindController::next() {
  if (!state_.value() || !state_.value()->hasResult()) return;
  state_.update([](std::optional<FindState>& s) { s->current = (s->current + 1) % s->matches.size(); });
  selectCurrent();
}

void EditorFindController::previous() {
  if (!state_.value() || !state_.value()->hasResult()) return;
  // Adding the size first keeps the left side of % from going negative: with 3 matches, 0 becomes
  // (0 + 3 - 1) % 3 = 2.
  state_.update(
      [](std::optional<FindState>& s) { s->current = (s->current + s->matches.size() - 1) % s->matches.size(); });
  selectCurrent();
}

void EditorFindController::replaceCurrent() {
  if (!state_.value() || !state_.value()->hasResult()) return;
  const FindState s = *state_.value();
  const FindMatch match = s.matches[s.current];
  QString text = text_.text();
  text.replace(match.start, match.length, s.replacement);
  text_.replaceText(text);  // refinds from the replaced place
  const FindState after = *state_.value();
  // The match after the replaced one: the first starting past the replacement.
  const int past = match.start + int(s.replacement.size());
  int current = -1;
  // refind may have stopped on a match inside the replacement. Replacing the first "a" of "a a" by
  // "aa" gives matches at 0, 1 and 3; past is 2, so index 2 is taken.
  for (int i = 0; i < after.matches.size(); ++i) {
    if (after.matches[i].start >= past) {
      current = i;
      break;
    }
  }
  if (current < 0 && !after.matches.isEmpty()) current = 0;
  state_.update([current](std::optional<FindState>& st) { st->current = current; });
  selectCurrent();
}

void EditorFindController::replaceAll() {
  if (!state_.value() || !state_.value()->hasResult()) return;
  const FindState s = *state_.value();
  const QString text = text_.text();
  QString result;
  result.reserve(text.size());
  int done = 0;
  // The matches ascend without overlap, so one pass copies the gap before each and then the
  // replacement; no offset needs shifting, since they all refer to the old text.
  for (const FindMatch& match : s.matches) {
    result += QStringView(text).mid(done, match.start - done);
    result += s.replacement;
    done = match.start + match.length;
  }
  result += QStringView(text).mid(done);
  text_.replaceText(result);
}

TextPosition EditorFindController::positionOf(const QString& text, int offset) const {
  const int lineStart = offset == 0 ? 0 : int(text.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1;
  const int line = int(QStringView(text).left(lineStart).count(QLatin1Char('\n')));
  return {line, offset - lineStart};
}

void EditorFindController::selectCurrent() {
  if (!state_.value() || !state_.value()->hasResult()) return;
  const FindMatch match = state_.value()->matches[state_.value()->current];
  const QString text = text_.text();
  selecting_ = true;
  text_.select(positionOf(text, match.start), positionOf(text, match.start + match.length));
  selecting_ = false;
}

}  // namespace quorindal
