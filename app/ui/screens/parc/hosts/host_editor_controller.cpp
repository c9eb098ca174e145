/*
 * Holds the host editor's values as typed and turns them into a record only when validate() is
 * called. The constructor fills fields and path drafts from the given host, or starts with one
 * blank row; the editing methods change them, mark the editor dirty and emit changed(). validate()
 * leaves the dirty flag alone, so the caller must report a finished store through saved(). The
 * public fields are plain members, so whoever assigns one has to call touch() as well.
 */
#include "ui/screens/parc/hosts/host_editor_controller.h"

namespace quorindal {

// isNew_ tests the member host_, since the parameter has already been moved from; host_ must stay
// declared before isNew_ for this to hold.
HostEditorController::HostEditorController(HostItemPtr host, bool isNew, QObject* parent)
    : QObject(parent), host_(std::move(host)), isNew_(isNew || !host_) {
  if (!host_) {
    appendDraft(HostPath(QString(), QString(), 22));
    return;
  }
  const HostItem& h = *host_;
  label = h.label();
  username = h.username().value_or(QString());
  password = h.password().value_or(QString());
  groupId = h.groupId();
  // The identity switch follows the stored host; without a host it keeps its default, true.
  useIdentity = h.identityId().has_value();
  identityId = h.identityId();
  sshKeyId = h.sshKeyId();
  persistence = h.persistence();
  paletteId = h.terminalPaletteId();
  startupSnippetId = h.startupSnippetId();
  tags_ = h.tags();
  for (const HostPath& path : h.accessPaths()) appendDraft(path);
}

void HostEditorController::appendDraft(const HostPath& path) {
  PathDraft draft;
  // Keys are counted up and not reused after a removal, so a key names the same row for the life
  // of the editor.
  draft.key = nextKey_++;
  draft.label = path.label();
  draft.address = path.address();
  draft.port = QString::number(path.port());
  paths_.push_back(std::move(draft));
}

void HostEditorController::touch() {
  // Fields may call this on each keystroke; only the first change since the last save emits.
  if (dirty_) return;
  dirty_ = true;
  Q_EMIT changed(false);
}

bool HostEditorController::addTag(const QString& text) {
  const QString tag = text.trimmed().toLower();
  if (tag.isEmpty() || tags_.contains(tag)) return false;
  tags_.append(tag);
  dirty_ = true;
  Q_EMIT changed(false);
  return true;
}

void HostEditorController::removeTag(const QString& tag) {
  // The match is exact, with no trimming or lower-casing, so pass the tag as tags() gives it.
  if (!tags_.removeOne(tag)) return;
  dirty_ = true;
  Q_EMIT changed(false);
}

void HostEditorController::setPathField(int index, const QString& label, const QString& address, const QString& port) {
  if (index < 0 || std::size_t(index) >= paths_.size()) return;
  PathDraft& draft = paths_[std::size_t(index)];
  // The row keeps its key, and its old error texts stay until the next validate().
  draft.label = label;
  draft.address = address;
  draft.port = port;
  touch();
}

void HostEditorController::addPath() {
  appendDraft(HostPath(QString(), QString(), 22));
  dirty_ = true;
  Q_EMIT changed(true);
}

void HostEditorController::removePath(int index) {
  // At least one row must remain, because validate() reads the first path as the primary endpoint.
  if (paths_.size() <= 1 || index < 0 || std::size_t(index) >= paths_.size()) return;
  paths_.erase(paths_.begin() + index);
  dirty_ = true;
  Q_EMIT changed(true);
}

void HostEditorController::reorderPath(int from, int to) {
  const int count = int(paths_.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  PathDraft moving = paths_[std::size_t(from)];
  paths_.erase(paths_.begin() + from);
  // After the erase, `to` may equal the new size, which appends. With A, B, C, moving 0 to 2
  // leaves B, C and then gives B, C, A.
  paths_.insert(paths_.begin() + to, std::move(moving));
  dirty_ = true;
  Q_EMIT changed(true);
}

std::optional<HostItemPtr> HostEditorController::validate(const HostEditorErrors& errors,
                                                          const std::function<QString()>& newId, Timestamp now) {
  nameError_ = label.trimmed().isEmpty() ? std::optional<QString>(errors.required) : std::nullopt;
  bool failed = nameError_.has_value();
  QList<HostPath> paths;
  for (PathDraft& draft : paths_) {
    draft.addressError = draft.address.trimmed().isEmpty() ? std::optional<QString>(errors.required) : std::nullopt;
    bool number = false;
    // Text that is not a number leaves `number` false; "70000" parses but fails the range check.
    // Either way the row gets the port error.
    const int port = draft.port.trimmed().toInt(&number);
    const bool portOk = number && port >= 1 && port <= 65535;
    draft.portError = portOk ? std::nullopt : std::optional<QString>(errors.portRange);
    failed = failed || draft.addressError || draft.portError;
    paths.append(HostPath(draft.label.trimmed(), draft.address.trimmed(), port));
  }
  // Emitted on success too, so that errors from an earlier attempt disappear.
  Q_EMIT changed(false);
  if (failed) return std::nullopt;

  HostItem::Fields f;
  f.label = label.trimmed();
  f.address = paths.first().address();
  f.port = paths.first().port();
  // A single unlabelled path is only the primary endpoint.
  if (paths.size() >= 2 || !paths.first().label().isEmpty()) f.paths = paths;
  f.groupId = groupId;
  // Only one side is stored: with the identity on, typed credentials are left out of the record,
  // though they stay in the editor's fields.
  if (useIdentity) {
    f.identityId = identityId;
  } else {
    const QString user = username.trimmed();
    if (!user.isEmpty()) f.username = user;
    if (!password.isEmpty()) f.password = password;  // exactly as typed
    f.sshKeyId = sshKeyId;
  }
  f.tags = tags_;
  f.persistence = persistence;
  f.terminalPaletteId = paletteId;
  f.startupSnippetId = startupSnippetId;
  // The record is built from empty Fields, so a value the editor does not edit has to be carried
  // over here or the save drops it.
  if (host_) f.lastConnectedAt = host_->lastConnectedAt();
  return std::make_shared<const HostItem>(host_ ? host_->id() : newId(), now, std::move(f));
}

void HostEditorController::saved(const HostItemPtr& stored) {
  host_ = stored;
  isNew_ = false;
  dirty_ = false;
  Q_EMIT changed(false);
}

}  // namespace quorindal
