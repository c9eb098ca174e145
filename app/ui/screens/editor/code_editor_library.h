#pragma once

// The parts over QScintilla (the code editor's screen and the editing controllers of its tabs,
// the SQL console) make a library of their own, libquorindal-editor.so beside the App library,
// opened the first time one of them is made: QScintilla and QtPrintSupport would otherwise be
// loaded and relocated at every start, and stay in the memory of a program that never edits.
// Nothing in the App library names their symbols (it is linked with -z defs); it reaches them
// through the entries below.

#include "ssh/editor/editing_controller.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

class DbSession;
class EditorScreen;
class EditorSession;
class EditorWorkspace;
class SqlConsole;

// What the library's one entry (code_editor_entry.cpp) answers; each call makes a new object.
struct CodeEditorEntries {
  EditingController* (*newEditingController)(const QString& text, int indentSize);
  EditorScreen* (*newEditorScreen)(std::shared_ptr<EditorWorkspace> workspace, std::shared_ptr<EditorSession> session,
                                   QWidget* parent);
  SqlConsole* (*newSqlConsole)(DbSession& session, std::optional<QString> database, QWidget* parent);
};

class CodeEditorLibrary {
 public:
  // The library at `path`; by default the one beside the App library.
  explicit CodeEditorLibrary(QString path = besideAppLibrary());
  static QString besideAppLibrary();

  // Opens the library on the first call and keeps it for the process's life (its classes live
  // on in the widgets it made); null when it cannot be loaded, and `failure()` says why in the
  // loader's words. A failure is not kept: the next call tries again.
  const CodeEditorEntries* entries();
  const QString& failure() const { return failure_; }

  // The library's controller; without the library the tab keeps its text in a plain one, and the
  // editor shows why it has no view (`codeEditorUnavailable`).
  std::unique_ptr<EditingController> newEditingController(const QString& text, int indentSize);

 private:
  QString path_;
  const CodeEditorEntries* entries_ = nullptr;
  QString failure_;
};

// What stands where an editor screen or a SQL console would be when the library cannot be
// loaded: the loader's reason, as a notice named "code-editor-unavailable".
QWidget* codeEditorUnavailable(const QString& why, QWidget* parent);

}  // namespace quorindal
