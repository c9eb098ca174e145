#pragma once

#include "core/lifetime.h"
#include "ssh/editor/editor_tab.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace quorindal {

class FilesService;

// How a save of a tab ended, in this order.
enum class EditorSaveResult { saved, conflict, readOnly, failed };

// The open tabs of one editor session (or of the drafts), the selected one and the soft-wrap
// switch. Tells its listeners through changed() after every change. UI thread only.
class EditorWorkspace : public QObject {
  Q_OBJECT

 public:
  // `browser` opens, saves and reloads the tabs; none for the drafts.
  EditorWorkspace(std::shared_ptr<FilesService> browser, EditingControllerFactory controllers);
  ~EditorWorkspace() override;

  const std::shared_ptr<FilesService>& browser() const { return browser_; }
  const QList<EditorTabPtr>& tabs() const { return tabs_; }
  bool wordWrap() const { return wordWrap_; }
  // The message of the most recent failed save.
  const std::optional<QString>& lastError() const { return lastError_; }

  // -1 when there is no tab.
  int activeIndex() const;
  EditorTabPtr active() const;
  void select(int index);
  void selectTab(const EditorTabPtr& tab);

  // The tab already showing `path` (selected, not read again), else a new one. The file
  // interface's failures reach the caller and nothing is added.
  QCoro::Task<EditorTabPtr> open(QString path);
  // The saves of one tab run one after another: each writes the text the tab held when it was
  // asked for, against the document the save before it returned. Never throws: an error is
  // `failed`, with its message in lastError().
  QCoro::Task<EditorSaveResult> save(EditorTabPtr tab, bool force = false);
  QCoro::Task<EditorSaveResult> saveAs(EditorTabPtr tab, QString path, bool overwrite = false);
  // A draft saved through `browser`, which serves the tab from then on.
  QCoro::Task<EditorSaveResult> saveDraftTo(EditorTabPtr tab, std::shared_ptr<FilesService> browser, QString path,
                                            bool overwrite);
  // Reads the file again; its text replaces the tab's as one undoable edit. Failures reach
  // the caller and leave the tab as it was.
  QCoro::Task<void> reload(EditorTabPtr tab);

  void close(const EditorTabPtr& tab);
  // A new empty draft, named uniquely among this workspace's drafts.
  EditorTabPtr newDraft(const QString& name);
  void setLanguage(const EditorTabPtr& tab, const QString& languageId);
  void toggleWordWrap();
  // Drops every tab and every listener.
  void dispose();

 Q_SIGNALS:
  void changed();

 private:
  enum class SaveKind { inPlace, as, draft };
  QCoro::Task<EditorSaveResult> saving(EditorTabPtr tab, SaveKind kind, QString path, bool flag,
                                       std::shared_ptr<FilesService> through);
  std::shared_ptr<FilesService> browserOf(const EditorTab& tab) const;
  EditorTabPtr tabAt(const QString& path) const;
  void notify() { Q_EMIT changed(); }

  std::shared_ptr<FilesService> browser_;
  EditingControllerFactory controllers_;
  QList<EditorTabPtr> tabs_;
  int selectedIndex_ = 0;
  bool wordWrap_ = false;
  std::optional<QString> lastError_;
  Lifetime life_;
};

}  // namespace quorindal
