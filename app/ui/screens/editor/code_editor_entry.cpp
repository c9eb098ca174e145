// The code editor library's one entry: the App library opens this library (and with it QScintilla
// and QtPrintSupport) when the first editor tab, editor screen or SQL console is made.

#include "ui/screens/data/sql_console.h"
#include "ui/screens/editor/code_editor_library.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/screens/editor/scintilla_editing_controller.h"

namespace quorindal {
namespace {

EditingController* makeScintillaController(const QString& text, int indentSize) {
  return new ScintillaEditingController(text, indentSize);
}

EditorScreen* makeEditorScreen(std::shared_ptr<EditorWorkspace> workspace, std::shared_ptr<EditorSession> session,
                               QWidget* parent) {
  return new EditorScreen(std::move(workspace), std::move(session), parent);
}

SqlConsole* makeSqlConsole(DbSession& session, std::optional<QString> database, QWidget* parent) {
  return new SqlConsole(session, std::move(database), parent);
}

constexpr CodeEditorEntries kCodeEditorEntries{&makeScintillaController, &makeEditorScreen, &makeSqlConsole};

}  // namespace
}  // namespace quorindal

extern "C" __attribute__((visibility("default"))) const quorindal::CodeEditorEntries* quorindalCodeEditorEntries() {
  return &quorindal::kCodeEditorEntries;
}
