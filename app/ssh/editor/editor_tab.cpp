/*
 * Holds one document with its text split off: the live text stays in the controller, the saved
 * text in savedUtf8_, and dirty compares the two as UTF-8.
 */
#include "ssh/editor/editor_tab.h"

#include "ssh/files/sftp_paths.h"

namespace quorindal {

EditorTab::EditorTab(std::unique_ptr<EditingController> controller, RemoteDocument document,
                     std::optional<QString> draftName)
    : controller_(std::move(controller)),
      document_(std::move(document)),
      draftName_(std::move(draftName)),
      languageId_(document_.language.id),
      savedUtf8_(document_.text.toUtf8()) {
  // toUtf8 reserves three bytes for every UTF-16 unit.
  savedUtf8_.squeeze();
  document_.text.clear();
  if (controller_) find_ = std::make_unique<EditorFindController>(*controller_);
}

// languageId_ is left to the caller, so a language chosen by hand outlives a save in place.
void EditorTab::takeSaved(RemoteDocument document, const QString& text) {
  document_ = std::move(document);
  document_.text.clear();
  savedUtf8_ = text.toUtf8();
  savedUtf8_.squeeze();
}

EditorTab::~EditorTab() {
  // The find controller listens to the text: it goes first.
  find_.reset();
}

// Without a controller there is no live text to lose, so a disposed tab is not dirty.
bool EditorTab::dirty() const { return controller_ && controller_->text().toUtf8() != savedUtf8_; }

QString EditorTab::name() const { return draftName_ ? *draftName_ : SftpPaths::baseName(document_.path); }

}  // namespace quorindal
