#pragma once

// The editor screen's state and flows, without a window: which tabs show, what the toolbar
// allows, and the save, conflict, save-as, close, go-to-line and re-indent flows. The screen
// draws the state and answers the flows' questions through EditorScreenUi.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "l10n/follow_text.h"
#include "ssh/editor/editor_session.h"
#include "ssh/editor/editor_workspace.h"
#include "ssh/files/remote_document.h"
#include "ssh/manager/command_result.h"
#include "ssh/session/link_status.h"
#include "ui/screens/editor/editor_tree_controller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class FilesService;
class TerminalSession;
struct Text;

// Where a draft is written: through `browser`, at `target`.
struct DraftPlace {
  std::shared_ptr<FilesService> browser;
  QString target;
  bool overwrite = false;  // the system's save dialog asked already
};

// What the flows ask of the screen.
class EditorScreenUi {
 public:
  virtual ~EditorScreenUi() = default;
  virtual const AppLocalizations& texts() const = 0;
  // The file-name dialog; `allowPath` lets the part before the last name hold "/".
  virtual QCoro::Task<std::optional<QString>> askFileName(QString initial, bool allowPath) = 0;
  // A danger-toned question; true only when confirmed.
  virtual QCoro::Task<bool> confirm(Words title, std::optional<Words> body, Words confirmLabel) = 0;
  // The conflict dialog: "overwrite", "reload", "save_as", or none.
  virtual QCoro::Task<std::optional<QString>> askConflict(QString name) = 0;
  // The go-to-line dialog's digits, or none.
  virtual QCoro::Task<std::optional<QString>> askLine() = 0;
  virtual void toast(const QString& message) = 0;
  // The tree's questions: a new file's name, an entry's (new) name.
  virtual QCoro::Task<std::optional<QString>> askNewFileName() = 0;
  virtual QCoro::Task<std::optional<QString>> askEntryName(const Text& title, QString initial) = 0;
  virtual void copyText(const QString& text) = 0;
  // Shows `path` in the file manager beside the session's terminal.
  virtual void reveal(const QString& path) = 0;
  // A one-shot command on the host of `terminal`, at most 120 s; throws CommandRunException
  // (its code, "timeout" among them) or another error when it cannot run.
  virtual QCoro::Task<CommandResult> runRemote(std::shared_ptr<TerminalSession> terminal, QString line) = 0;
  // Types `line` into a new local terminal and shows it; says so when there can be none.
  virtual QCoro::Task<void> runInLocalTerminal(QString line) = 0;
  // Types `line` into `terminal` and shows it.
  virtual void typeInto(std::shared_ptr<TerminalSession> terminal, QString line) = 0;
  // Where a draft without a folder goes: this computer (the system's save dialog) or a host
  // (its folder, then the name); none when the user stopped on the way.
  virtual QCoro::Task<std::optional<DraftPlace>> askDraftPlace(QString proposedName, QString text) = 0;
  // A folder of this computer became a root: it joins the recent folders.
  virtual void localFolderUsed(const QString& path) = 0;
  // A file of this computer in the embedded browser.
  virtual void openInBrowser(const QString& path) = 0;
};

// The last run of a file from the screen: its command, and the result or why it did not run.
struct EditorRunOutcome {
  QString command;  // without the change of folder in front
  QString path;
  std::optional<CommandResult> result;
  std::optional<QString> error;
  bool operator==(const EditorRunOutcome&) const = default;
};

// One tab chip.
struct EditorChip {
  QString path;  // the document's path, or the draft's name for a draft
  QString name;
  bool dirty = false;
  bool operator==(const EditorChip&) const = default;
};

struct EditorScreenState {
  QString themeId = QStringLiteral("app");
  bool treeShown = false;
  bool treeDismissed = true;
  QList<EditorChip> chips;
  int active = -1;
  bool hasSession = false;
  LinkStatus link;
  bool linkDown = false;
  // There is an active tab, its document is writable and the link is up.
  bool editable = false;
  ReadOnlyReason readOnly = ReadOnlyReason::none;
  QString languageId;
  bool draft = false;
  bool canUndo = false;
  bool canRedo = false;
  bool canSave = false;
  bool canSaveAs = false;
  bool canReindent = false;
  bool canRun = false;
  bool canDebug = false;
  bool wordWrap = false;
  bool running = false;
  std::optional<EditorRunOutcome> runOutcome;
  bool operator==(const EditorScreenState&) const = default;
};

class EditorScreenController : public QObject {
  Q_OBJECT

 public:
  // `session` is none for the drafts.
  EditorScreenController(std::shared_ptr<EditorWorkspace> workspace, EditorSessionPtr session, EditorScreenUi& ui,
                         QObject* parent = nullptr);
  ~EditorScreenController() override;

  const Notifier<EditorScreenState>& state() const { return state_; }
  const EditorScreenState& current() const { return state_.value(); }
  const std::shared_ptr<EditorWorkspace>& workspace() const { return workspace_; }
  const EditorSessionPtr& session() const { return session_; }
  EditorTabPtr activeTab() const { return workspace_->active(); }

  // Reads the model again; the tabs' text changes call it themselves.
  void refresh();

  void setTheme(const QString& themeId);
  void toggleTree();
  // Narrow layout: a file opened from the tree gives the editor the view.
  void dismissTree();

  QCoro::Task<EditorSaveResult> save(EditorTabPtr tab, bool force = false);
  QCoro::Task<void> saveAs(EditorTabPtr tab);
  QCoro::Task<void> closeTab(EditorTabPtr tab);
  QCoro::Task<void> goToLine(EditorTabPtr tab);
  void reindent(const EditorTabPtr& tab);

  // The tree of the session's root; null for the drafts.
  EditorTreeController* tree() const { return tree_.get(); }
  QCoro::Task<void> openEntry(FileItem entry);
  // Runs a tree menu choice, then lists the folder it touched again.
  QCoro::Task<void> treeAction(FileItem entry, TreeMenuAction action);

  // Runs the active file where it lives: on its host with the output in the run panel, or
  // typed into a local terminal; one run at a time.
  QCoro::Task<void> runFile(EditorTabPtr tab);
  // Types the file's debugger command into the session's terminal (a local one without).
  QCoro::Task<void> debugFile(EditorTabPtr tab);
  void closeRunOutcome();

  // The folder menu's entries in order ("" stands for the divider): "pick", "local" (for a
  // host's session when folders of this computer can be opened), "pin" or "unpin", "close".
  static QStringList folderMenu(bool hostSession, bool localSupported, bool pinned);

  // "cd '<folder>' && <command>", the folder being the path's, "/" for a file at the top.
  static QString runLine(const QString& path, const QString& command);
  // Whether a run on `terminal` goes as a one-shot command on its host: it has a vault host,
  // or its own SSH connection runs commands (a session opened by typed address).
  static bool runsOnHost(const TerminalSession& terminal);

  // A session whose terminal's link is not connected; never for the drafts or this computer.
  static bool linkIsDown(const EditorSessionPtr& session);

 Q_SIGNALS:
  // The caret of `tab` was put at a line from a flow; the view scrolls it into sight.
  void caretPlaced(const EditorTabPtr& tab);

 private:
  QCoro::Task<void> conflict(EditorTabPtr tab);
  QCoro::Task<void> saveDraftElsewhere(EditorTabPtr tab);
  void watchControllers();

  std::shared_ptr<EditorWorkspace> workspace_;
  EditorSessionPtr session_;
  EditorScreenUi& ui_;
  Notifier<EditorScreenState> state_;
  // A closed tab deletes its controller, and Qt then drops our connection itself.
  QList<QPointer<EditingController>> watched_;
  std::unique_ptr<EditorTreeController> tree_;
  Lifetime life_;
};

}  // namespace quorindal
