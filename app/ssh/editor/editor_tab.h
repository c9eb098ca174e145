#pragma once

#include "ssh/editor/editing_controller.h"
#include "ssh/editor/editor_find.h"
#include "ssh/editor/language_detection.h"
#include "ssh/files/remote_document.h"

#include <QFuture>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

class FilesService;

// One open document of an editor workspace. Its text lives in the controller; `savedText` is
// the text as last loaded or saved.
class EditorTab {
 public:
  EditorTab(std::unique_ptr<EditingController> controller, RemoteDocument document,
            std::optional<QString> draftName = std::nullopt);
  ~EditorTab();
  EditorTab(const EditorTab&) = delete;
  EditorTab& operator=(const EditorTab&) = delete;

  // Without its text, which is savedText().
  const RemoteDocument& document() const { return document_; }
  const std::optional<QString>& draftName() const { return draftName_; }
  // Set once a draft was saved through a file interface other than the workspace's.
  const std::shared_ptr<FilesService>& browser() const { return browser_; }
  // Null once the tab is disposed.
  EditingController* controller() const { return controller_.get(); }
  // Find and replace over the controller's text; null once the tab is disposed.
  EditorFindController* findController() const { return find_.get(); }
  const QString& languageId() const { return languageId_; }
  QString savedText() const { return QString::fromUtf8(savedUtf8_); }
  // A save of this tab runs or waits for the one before it.
  bool saving() const { return pendingSaves_ > 0; }

  // The text differs from the text last loaded or saved.
  bool dirty() const;
  QString name() const;
  DetectedLanguage language() const { return LanguageDetection::of(languageId_); }

  // Drops the controller; the tab keeps its document.
  void dispose() {
    find_.reset();
    controller_.reset();
  }

 private:
  friend class EditorWorkspace;
  // The document as loaded or saved, with `text` as the text now saved.
  void takeSaved(RemoteDocument document, const QString& text);

  std::unique_ptr<EditingController> controller_;
  std::unique_ptr<EditorFindController> find_;
  RemoteDocument document_;
  std::optional<QString> draftName_;
  std::shared_ptr<FilesService> browser_;
  QString languageId_;
  // Kept once, as UTF-8: a large file is held by the view already, and a UTF-16 copy beside it
  // would double what the tab costs.
  QByteArray savedUtf8_;
  int pendingSaves_ = 0;
  // The last save started: the next one waits for it, and saves the document it returned.
  QFuture<void> lastSave_;
};

using EditorTabPtr = std::shared_ptr<EditorTab>;

}  // namespace quorindal
