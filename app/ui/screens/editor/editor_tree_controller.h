#pragma once

// The editor's file tree without a window: the listings of the root and of every folder the
// user opened (cached until refreshed or the root changes), which folders are open, the name
// filter, and the flat list of lines the view draws.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "ssh/files/files_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

// What a tree menu entry asks the editor screen to do, in menu order.
enum class TreeMenuAction { open, newFile, newFolder, setRoot, rename, trash, copyPath, reveal, openInBrowser };

// One line of the drawn tree.
struct EditorTreeLine {
  enum class Kind { entry, loading, error, empty };
  Kind kind = Kind::entry;
  FileItem item;  // for entries
  int depth = 0;
  bool expanded = false;
  bool operator==(const EditorTreeLine&) const = default;
};

struct EditorTreeState {
  QString root;
  // None while a listing runs; a folder never listed has no key.
  QHash<QString, std::optional<QList<FileItem>>> children;
  QSet<QString> errors;
  QSet<QString> expanded;
  QString filter;
  bool operator==(const EditorTreeState&) const = default;
};

class EditorTreeController : public QObject {
  Q_OBJECT

 public:
  EditorTreeController(std::shared_ptr<FilesService> browser, QString root, QObject* parent = nullptr);
  ~EditorTreeController() override;

  const Notifier<EditorTreeState>& state() const { return state_; }
  const EditorTreeState& current() const { return state_.value(); }

  // A new root empties the tree and lists it; the filter stays.
  void setRoot(const QString& root);
  void setFilter(const QString& filter);
  // Opens or closes a folder; an open folder without a listing (never listed, or failed) is listed.
  void toggle(const QString& folder);
  // Lists one folder again (the root when none); open subfolders keep their listings.
  QCoro::Task<void> refresh(std::optional<QString> folder = std::nullopt);

  // The visible lines: no dot entries, folders first, files filtered by name.
  QList<EditorTreeLine> lines() const;
  // The entries of the tree's menu for an entry; a none is a divider.
  QList<std::optional<TreeMenuAction>> menuFor(const FileItem& entry, bool local) const;

  static bool isHtmlPath(const QString& path);

 private:
  void addLines(QList<EditorTreeLine>& out, const QString& folder, int depth, const QString& filter) const;

  std::shared_ptr<FilesService> browser_;
  Notifier<EditorTreeState> state_;
  Lifetime life_;
};

}  // namespace quorindal
