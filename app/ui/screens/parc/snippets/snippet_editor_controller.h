#pragma once

// The state and rules of the snippet editor: the fields, the tags, the dirty flag, the
// required fields and the save. After its first save a new snippet's editor holds the stored
// record, so a further save replaces it rather than storing a second copy.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "vault/snippet_item.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>

namespace quorindal {

struct SnippetEditorState {
  SnippetItemPtr stored;  // none while the snippet is new
  QString label;
  QString script;
  QStringList tags;
  bool dirty = false;
  bool busy = false;  // a save runs
  bool nameMissing = false;
  bool scriptMissing = false;

  bool isNew() const { return !stored; }
  bool canSave() const { return !busy && (dirty || isNew()); }
  bool operator==(const SnippetEditorState&) const = default;
};

class SnippetEditorController : public QObject {
  Q_OBJECT

 public:
  struct Actions {
    std::function<QString()> newId;
    std::function<QCoro::Task<void>(SnippetItemPtr)> save;
  };

  SnippetEditorController(SnippetItemPtr snippet, Actions actions, Clock& clock, QObject* parent = nullptr);

  const Notifier<SnippetEditorState>& state() const { return state_; }
  const SnippetEditorState& current() const { return state_.value(); }

  void setLabel(const QString& label);
  void setScript(const QString& script);
  // Adds the typed tag, trimmed and in lower case; false (the input keeps its text) when it is
  // blank or already there.
  bool addTag(const QString& typed);
  void removeTag(const QString& tag);

  // Checks the required fields, then stores the snippet; true once stored. A failing store
  // leaves the fields and the dirty flag as they were.
  QCoro::Task<bool> save();

  // The record the fields describe now (a new snippet takes a new id).
  SnippetItemPtr record() const;

 private:
  Actions actions_;
  Clock& clock_;
  Notifier<SnippetEditorState> state_;
  Lifetime life_;
};

}  // namespace quorindal
