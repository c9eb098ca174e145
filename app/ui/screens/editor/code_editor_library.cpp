#include "ui/screens/editor/code_editor_library.h"

#include "core/beside_app_library.h"
#include "core/diagnostics.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/widgets/vo_empty_state.h"

namespace quorindal {

// The library's one entry (code_editor_entry.cpp).
using CodeEditorEntry = const CodeEditorEntries* (*)();

CodeEditorLibrary::CodeEditorLibrary(QString path) : path_(std::move(path)) {}

QString CodeEditorLibrary::besideAppLibrary() {
  return quorindal::besideAppLibrary(QStringLiteral("libquorindal-editor.so"));
}

const CodeEditorEntries* CodeEditorLibrary::entries() {
  if (entries_) return entries_;
  const auto failed = [this](const QString& why) -> const CodeEditorEntries* {
    failure_ = why;
    diag(QStringLiteral("code editor: cannot load: ") + why);
    return nullptr;
  };
  if (path_.isEmpty()) return failed(QStringLiteral("the App library's folder is unknown"));
  // Never closed: widgets it made may outlive any owner here.
  const LibraryEntry loaded = openLibraryEntry(path_, "quorindalCodeEditorEntries");
  if (!loaded.symbol) return failed(loaded.failure);
  // A retry can succeed after an earlier failure, so the old reason is dropped here.
  failure_.clear();
  // The symbol arrives untyped: this cast has to match the exported function's signature exactly,
  // since the compiler cannot check it.
  entries_ = reinterpret_cast<CodeEditorEntry>(loaded.symbol)();
  return entries_;
}

std::unique_ptr<EditingController> CodeEditorLibrary::newEditingController(const QString& text, int indentSize) {
  if (const CodeEditorEntries* code = entries())
    return std::unique_ptr<EditingController>(code->newEditingController(text, indentSize));
  return std::make_unique<PlainEditingController>(text, indentSize);
}

QWidget* codeEditorUnavailable(const QString& why, QWidget* parent) {
  auto* notice = new VoEmptyState(VoEmptyState::Options{.title = QString(), .body = why}, parent);
  notice->setObjectName(QStringLiteral("code-editor-unavailable"));
  // The title is looked up per language, while the loader's reason stays as given.
  followLanguage(notice, [notice, why](const AppLocalizations& t) {
    notice->setTexts(t.text(editor_texts::cannotLoadEditor), why);
  });
  return notice;
}

}  // namespace quorindal
