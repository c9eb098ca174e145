#pragma once

// The file manager's state and operations, without a window: the folder shown and its listing,
// selection, sort, filter, hidden entries, the trash count, reveal requests, and every operation
// the pane runs on its entries. The pane draws this state and answers the questions the
// operations ask through FilesPaneUi (its dialogs, toasts and the clipboard).

#include "core/lifetime.h"
#include "core/notifier.h"
#include "l10n/follow_text.h"
#include "ssh/files/files_service.h"
#include "ui/app/nav_state.h"
#include "ui/screens/files/file_choices.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
struct Text;

// How an entry goes to the editor: the file alone, the file with its folder as the tree's
// root, or a folder as the root.
enum class EditorOpening { file, withFolder, folder };

// What the operations ask of the screen.
class FilesPaneUi {
 public:
  virtual ~FilesPaneUi() = default;
  virtual const AppLocalizations& texts() const = 0;
  // `title`: one of the catalogue's texts, shown in the language in effect while the question is open.
  virtual QCoro::Task<std::optional<QString>> askEntryName(const Text& title, QString initial) = 0;
  virtual QCoro::Task<std::optional<QString>> askFileName(const Text& title) = 0;
  virtual QCoro::Task<std::optional<QString>> askMoveFolder(int count, QSet<QString> sources, QString start) = 0;
  virtual QCoro::Task<std::optional<PermissionsChoice>> askPermissions(FileItem item) = 0;
  virtual QCoro::Task<std::optional<OwnerChoice>> askOwner(FileItem item) = 0;
  // A danger-toned question, said in the language in effect while it is open; true only when
  // confirmed.
  virtual QCoro::Task<bool> confirm(Words title, std::optional<Words> body, Words confirmLabel) = 0;
  virtual QCoro::Task<std::optional<DropChoice>> askDrop(QString destination, QSet<QString> existingNames,
                                                         QList<DropFileSummary> files) = 0;
  virtual void toast(const QString& message) = 0;
  virtual void copyText(const QString& text) = 0;
  // Opens `path` of this pane's session in the editor.
  virtual void openInEditor(const QString& path, EditorOpening how) = 0;
};

// What the pane shows; the controller publishes it whole.
struct FilesPaneState {
  QString path = QStringLiteral(".");
  // None while a listing runs.
  std::optional<QList<FileItem>> entries;
  std::optional<QString> error;
  QSet<QString> selection;
  QString sortColumn = QStringLiteral("name");
  bool sortAscending = true;
  bool showHidden = false;
  QString filter;
  bool trashView = false;
  int trashCount = 0;
  bool editingPath = false;
  // A revealed path, selected once its folder's listing holds it.
  std::optional<QString> pendingReveal;
  // The listing the entries come from: it changes with every listing asked for.
  quint64 listing = 0;

  bool operator==(const FilesPaneState&) const = default;
};

class FilesPaneController : public QObject {
  Q_OBJECT

 public:
  // Takes the service over: it is disposed with the controller.
  FilesPaneController(std::shared_ptr<FilesService> service, FilesPaneUi& ui, QObject* parent = nullptr);
  ~FilesPaneController() override;

  FilesService& service() const { return *service_; }
  std::shared_ptr<FilesService> sharedService() const { return service_; }

  const Notifier<FilesPaneState>& state() const { return state_; }
  const FilesPaneState& current() const { return state_.value(); }

  // Whether an entry is in view: hidden ones only when shown, and those the filter keeps.
  std::function<bool(const FileItem&)> visibleTest() const;
  // The loaded entries less hidden ones (unless shown) and those the filter leaves out.
  QList<FileItem> visible() const;
  // The loaded entries whose paths are selected, whether in view or not.
  QList<FileItem> selectedEntries() const;

  // --- The view's state.
  QCoro::Task<void> start();
  // Lists the current folder; only the answer for the folder asked last is kept.
  QCoro::Task<void> load(bool keepSelection = false);
  QCoro::Task<void> go(QString path);
  QCoro::Task<void> up();
  QCoro::Task<void> refreshTrashCount();
  // Acts once per serial: leaves the trash view, lists the path's folder and selects the path.
  void reveal(const FilesRevealRequest& request);
  // The path field's text: blanks close the field; a relative path is taken from the current folder.
  void submitPath(const QString& text);
  void setSelection(QSet<QString> selection);
  void setSort(const QString& column, bool ascending);
  void setShowHidden(bool on);
  void setFilter(const QString& filter);
  void setTrashView(bool on);
  void setEditingPath(bool on);

  // --- Entry actions.
  // The entries an entry's menu applies to: the selection when the entry is part of a larger
  // one, else the entry alone.
  QList<FileItem> targetsOf(const FileItem& clicked) const;
  // The entry menu's item ids in order; none stands for a separator.
  QList<std::optional<QString>> entryMenuIds(const FileItem& clicked) const;
  QCoro::Task<void> runEntryMenu(QString id, FileItem clicked);
  QCoro::Task<void> activate(FileItem entry);
  QCoro::Task<void> newFolder();
  QCoro::Task<void> newFile();
  QCoro::Task<void> uploadHere();
  QCoro::Task<void> rename(FileItem entry);
  QCoro::Task<void> moveTo(QStringList paths);
  QCoro::Task<void> moveInto(QStringList paths, QString folder);
  QCoro::Task<void> duplicate(FileItem entry);
  void copyPath(const FileItem& entry);
  QCoro::Task<void> permissions(FileItem entry);
  QCoro::Task<void> owner(FileItem entry);
  QCoro::Task<void> download(QList<FileItem> entries);
  QCoro::Task<void> toTrash(QList<FileItem> entries);
  QCoro::Task<void> deleteForever(QList<FileItem> entries);

  // --- Drag and drop.
  // Whether entries dragged as `payload` may be dropped on `folder` (a folder row when
  // `isRow`, else a crumb).
  static bool acceptsDrop(const QStringList& payload, const QString& folder, bool isRow);
  // The paths a drag of `row` carries: the selection when the row is in it, else the row.
  QStringList dragPayload(const QString& row) const;
  // Desktop files dropped on `folderUnder` (a listed folder) or, without one, the current folder.
  QCoro::Task<void> dropped(QList<DesktopDropItem> items, std::optional<QString> folderUnder);
  // The name a dropped local path gets.
  static QString nameOf(const QString& localPath);

 private:
  // Runs one change of the host's files, then lists the folder again. A failure is reported; a
  // change that went through is told by `said` (when given). Nothing is shown once the pane is gone.
  // Lists the current folder after `first` (when given) changed the state, in the same change.
  QCoro::Task<void> relist(bool keepSelection, std::function<void(FilesPaneState&)> first);
  // Goes to `path`, with `also` changed in the same change.
  QCoro::Task<void> goWith(QString path, std::function<void(FilesPaneState&)> also);
  QCoro::Task<void> changeThenList(std::function<QCoro::Task<void>()> change, std::function<QString()> said = {},
                                   bool keepSelection = false);
  void report(const std::exception_ptr& failure);
  const AppLocalizations& t() const { return ui_.texts(); }

  std::shared_ptr<FilesService> service_;
  FilesPaneUi& ui_;
  Notifier<FilesPaneState> state_;
  int lastReveal_ = 0;
  bool navigated_ = false;
  Lifetime life_;
};

}  // namespace quorindal
