#pragma once

// The footer of a record editor in the inspector (a forward's, a snippet's) and the question its
// Delete asks. The footer shows Save while the record can be saved, Cancel, Delete once the record
// is stored, and the unsaved-changes note while the fields differ from it.

#include "core/lifetime.h"
#include "l10n/text.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorindal {

// The editor's own wordings: the catalogue's texts, which live as long as the program.
struct RecordEditorTexts {
  const Text* save;
  const Text* cancel;
  const Text* remove;
  const Text* unsaved;
  // The delete question, with "{label}".
  const Text* removeTitle;
};

class RecordEditorFooter : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> save;
    std::function<void()> cancel;
    std::function<void()> remove;
  };

  RecordEditorFooter(RecordEditorTexts texts, Actions actions, QWidget* parent = nullptr);

  // Shows the footer for the editor's state; it is made again only when what it shows changes.
  void showFor(bool dirty, bool isNew, bool canSave);
  // The next showFor makes it again, in the language then in effect.
  void retranslate() { shape_.reset(); }

 private:
  struct Shape {
    bool dirty = false;
    bool isNew = false;
    bool canSave = false;
    bool operator==(const Shape&) const = default;
  };

  RecordEditorTexts texts_;
  Actions actions_;
  std::optional<Shape> shape_;
};

// Asks whether to delete the record named `label` and, once confirmed while `editor` is still
// there (`guard` is its), runs `remove`.
QCoro::Task<void> confirmRecordDelete(QWidget* editor, LifetimeGuard guard, RecordEditorTexts texts, QString label,
                                      std::function<QCoro::Task<void>()> remove);

}  // namespace quorindal
