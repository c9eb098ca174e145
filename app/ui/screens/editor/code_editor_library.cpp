#include "ui/screens/editor/code_editor_library.h"

#include "core/diagnostics.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/widgets/vo_empty_state.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace quorindal {

// The library's one entry (code_editor_entry.cpp).
using CodeEditorEntry = const CodeEditorEntries* (*)();

CodeEditorLibrary::CodeEditorLibrary(QString path) : path_(std::move(path)) {}

QString CodeEditorLibrary::besideAppLibrary() {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&codeEditorUnavailable), &self) == 0 || !self.dli_fname) return {};
  return QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QStringLiteral("/libquorindal-editor.so");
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
  void* library = ::dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return failed(QString::fromLocal8Bit(::dlerror()));
  auto* entry = reinterpret_cast<CodeEditorEntry>(::dlsym(library, "quorindalCodeEditorEntries"));
  if (!entry) {
    ::dlclose(library);
    return failed(path_ + QStringLiteral(" has no entry"));
  }
  failure_.clear();
  entries_ = entry();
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
  followLanguage(notice, [notice, why](const AppLocalizations& t) {
    notice->setTexts(t.text(editor_texts::cannotLoadEditor), why);
  });
  return notice;
}

}  // namespace quorindal
