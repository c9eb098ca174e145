#pragma once

#include "core/notifier.h"
#include "ssh/editor/editing_controller.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// One match of the find controller, in UTF-16 units of the whole text.
struct FindMatch {
  int start = 0;
  int length = 0;
  bool operator==(const FindMatch&) const = default;
};

// What the find panel shows while find is open.
struct FindState {
  QString query;
  QString replacement;
  bool matchCase = false;
  bool regex = false;
  bool replaceMode = false;
  QList<FindMatch> matches;
  int current = -1;  // index into matches; -1 when there is none
  bool hasResult() const { return current >= 0 && current < matches.size(); }
  bool operator==(const FindState&) const = default;
};

// Find and replace over one tab's text: matches with QRegularExpression (the query escaped
// unless `regex`), keeps them in step with the text while open, and selects the current one in
// the editing controller. An invalid expression simply has no matches. UI thread only.
class EditorFindController : public QObject {
  Q_OBJECT

 public:
  explicit EditorFindController(EditingController& text);

  // None while find is closed.
  const Notifier<std::optional<FindState>>& state() const { return state_; }

  // Opens find (or replace), keeping the options and the query of the last time.
  void open(bool replaceMode);
  void close();
  void setQuery(const QString& query);
  void setReplacement(const QString& replacement);
  void toggleMatchCase();
  void toggleRegex();
  void next();
  void previous();
  // Replaces the current match and moves to the one after it.
  void replaceCurrent();
  // Replaces every match as one undoable edit.
  void replaceAll();

  // Every match of `query` in `text`; empty matches are left out.
  static QList<FindMatch> matchesIn(const QString& text, const QString& query, bool matchCase, bool regex);

 private:
  void refind(bool keepPlace);
  void selectCurrent();
  TextPosition positionOf(const QString& text, int offset) const;

  EditingController& text_;
  Notifier<std::optional<FindState>> state_;
  FindState kept_;  // the options and query while closed
  bool selecting_ = false;
};

}  // namespace quorindal
