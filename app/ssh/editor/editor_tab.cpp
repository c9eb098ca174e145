#include "ssh/editor/editor_tab.h"

#include "ssh/files/sftp_paths.h"

namespace quorindal {

EditorTab::EditorTab(std::unique_ptr<EditingController> controller, RemoteDocument document,
                     std::optional<QString> draftName)
    : controller_(std::move(controller)),
      document_(std::move(document)),
      draftName_(std::move(draftName)),
      languageId_(document_.language.id),
      savedText_(document_.text) {}

EditorTab::~EditorTab() = default;

bool EditorTab::dirty() const { return controller_ && controller_->text() != savedText_; }

QString EditorTab::name() const { return draftName_ ? *draftName_ : SftpPaths::baseName(document_.path); }

}  // namespace quorindal
