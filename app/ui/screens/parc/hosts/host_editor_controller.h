#pragma once

// The state and rules of the host editor, without a window: the fields as typed, the access-path
// drafts and their order, tags, validation into a new HostItem, and what a save leaves behind.
// After the first save of a new host the editor holds the stored record, so a further save
// replaces it instead of storing another copy.

#include "core/timestamp.h"
#include "vault/host_item.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorindal {

// One row of the access-path list as typed.
struct PathDraft {
  int key = 0;  // tells the rows apart while one is dragged
  QString label;
  QString address;
  QString port = QStringLiteral("22");
  std::optional<QString> addressError;
  std::optional<QString> portError;
};

// The error texts validation shows, in the editor's language.
struct HostEditorErrors {
  QString required;
  QString portRange;
};

class HostEditorController : public QObject {
  Q_OBJECT

 public:
  // `host` none: a brand-new host (always new).
  HostEditorController(HostItemPtr host, bool isNew, QObject* parent = nullptr);

  const HostItemPtr& host() const { return host_; }
  bool isNew() const { return isNew_; }
  bool isDirty() const { return dirty_; }
  bool canSave() const { return dirty_ || isNew_; }

  // The fields; each setter marks the editor dirty.
  QString label;
  QString username;
  QString password;
  std::optional<QString> groupId;
  bool useIdentity = true;
  std::optional<QString> identityId;
  std::optional<QString> sshKeyId;
  SessionPersistence persistence = SessionPersistence::auto_;
  std::optional<QString> paletteId;
  std::optional<QString> startupSnippetId;

  const QStringList& tags() const { return tags_; }
  const std::vector<PathDraft>& paths() const { return paths_; }
  const std::optional<QString>& nameError() const { return nameError_; }

  // Marks the editor dirty (once).
  void touch();
  // Trimmed and lower-cased; false (the input keeps its text) for an empty tag or one already there.
  bool addTag(const QString& text);
  void removeTag(const QString& tag);

  void setPathField(int index, const QString& label, const QString& address, const QString& port);
  void addPath();
  // Nothing when only one row is left.
  void removePath(int index);
  // The row at `from` goes to `to`, its index once it is taken out; the first row becomes the
  // primary endpoint on the next save.
  void reorderPath(int from, int to);

  // Sets every field error at once; the new record, or none when a check fails. `newId` gives
  // the id of a host not given to the editor.
  std::optional<HostItemPtr> validate(const HostEditorErrors& errors, const std::function<QString()>& newId,
                                      Timestamp now);
  // The record was stored: the editor now holds it, no longer new nor dirty.
  void saved(const HostItemPtr& stored);

 Q_SIGNALS:
  // Anything shown changed; `structure` when path rows were added, removed or moved.
  void changed(bool structure);

 private:
  void appendDraft(const HostPath& path);

  HostItemPtr host_;
  bool isNew_;
  bool dirty_ = false;
  QStringList tags_;
  std::vector<PathDraft> paths_;
  std::optional<QString> nameError_;
  int nextKey_ = 0;
};

}  // namespace quorindal
