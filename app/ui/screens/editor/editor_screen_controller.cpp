/*
 * Holds the editor screen's state and the flows behind its buttons: saving, closing, going to a
 * line, reindenting, tree actions, running and debugging. Changes in the workspace, the link or a
 * tab's text lead to refresh(), which works out the state again from the tabs and the session. The
 * longer flows are coroutines that ask their questions through the ui object and hand file work to
 * the workspace or the session's browser. Since the controller can be destroyed during a wait, a
 * flow takes a lifetime guard first and checks it after the wait, before it touches members again.
 */
#include "ui/screens/editor/editor_screen_controller.h"

#include "l10n/app_localizations.h"
#include "ssh/editor/code_format.h"
#include "ssh/editor/git_clone.h"
#include "ssh/editor/run_commands.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/remote_command_runner.h"
#include "ssh/session/terminal_session.h"
#include "ui/screens/editor/editor_read_only.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/screens/files/entry_name_dialog.h"
#include "ui/screens/files/files_texts.h"

#include <algorithm>

namespace quorindal {

using namespace editor_texts;

// The ui is kept as a plain reference, so it must outlive the controller. The session may be null,
// which is how a screen holding only drafts works; the tree, visibility and link wiring is then
// skipped.
EditorScreenController::EditorScreenController(std::shared_ptr<EditorWorkspace> workspace, EditorSessionPtr session,
                                               EditorScreenUi& ui, QObject* parent)
    : QObject(parent), workspace_(std::move(workspace)), session_(std::move(session)), ui_(ui) {
  connect(workspace_.get(), &EditorWorkspace::changed, this, [this] { refresh(); });
  if (session_) {
    // Takes over the visibility the session already has, because the connection below reports only
    // later changes.
    state_.update([this](EditorScreenState& s) {
      s.treeShown = session_->treeVisible().value();
      s.treeDismissed = !s.treeShown;
    });
    connect(&session_->treeVisible(), &NotifierSignals::changed, this, [this] {
      const bool shown = session_->treeVisible().value();
      // toggleTree() sets the state before it sets the session's value, so its own change comes
      // back here as equal and stops. Only a change made elsewhere goes on to update the state.
      if (shown == current().treeShown) return;
      state_.update([shown](EditorScreenState& s) {
        s.treeShown = shown;
        s.treeDismissed = !shown;
      });
    });
    if (session_->browser()) {
      // The tree exists only when the session has a browser. It follows the session's root through
      // this connection, so code that changes the root sets it on the session and needn't touch
      // the tree.
      tree_ = std::make_unique<EditorTreeController>(session_->browser(), session_->root().value());
      connect(&session_->root(), &NotifierSignals::changed, this, [this] { tree_->setRoot(session_->root().value()); });
    }
    if (const std::shared_ptr<TerminalSession>& terminal = session_->terminal()) {
      // Link changes alter no tab, so the workspace wouldn't report them; without this connection
      // linkDown and the actions that depend on it would go stale.
      connect(terminal.get(), &TerminalSession::linkChanged, this, [this] { refresh(); });
    }
  }
  // Fills in the chips and the can... flags once, since none of the connections above fires by
  // itself at the start.
  refresh();
}

// Ends the lifetime before the members are destroyed, so a flow that resumes later finds its guard
// gone and leaves without using them.
EditorScreenController::~EditorScreenController() { life_.end(); }

// Any state other than connected counts as down, including one that is still on its way to
// connected. Without a session there is no link to lose, so the answer is false.
bool EditorScreenController::linkIsDown(const EditorSessionPtr& session) {
  return session && session->link().state != LinkState::connected;
}

// Brings the set of watched text controllers in line with the open tabs: entries whose controller
// was destroyed are dropped, controllers no longer in a tab are disconnected, and new ones are
// connected. It runs on every refresh, so it must add nothing for a controller it already watches.
void EditorScreenController::watchControllers() {
  QList<EditingController*> now;
  for (const EditorTabPtr& tab : workspace_->tabs()) {
    if (tab->controller()) now << tab->controller();
  }
  QList<QPointer<EditingController>> kept;
  for (const QPointer<EditingController>& watched : watched_) {
    if (!watched) continue;
    if (now.contains(watched.data())) {
      kept << watched;
    } else {
      // The null signal and slot remove every connection from this controller to this object,
      // while other listeners keep theirs.
      disconnect(watched.data(), nullptr, this, nullptr);
    }
  }
  for (EditingController* added : now) {
    // Without this check each refresh would connect the same controller again, and one keystroke
    // would cause more and more refreshes.
    if (std::none_of(kept.begin(), kept.end(), [added](const auto& w) { return w.data() == added; })) {
      connect(added, &EditingController::textChanged, this, [this] { refresh(); });
      kept << added;
    }
  }
  watched_ = kept;
}

// Starts from a copy of the current state, so the fields it doesn't compute (theme, tree
// visibility, running, run outcome) carry over. The new state is set once at the end, so listeners
// don't see a half-filled one.
void EditorScreenController::refresh() {
  watchControllers();
  const EditorTabPtr tab = workspace_->active();
  EditorScreenState next = current();
  next.hasSession = session_ != nullptr;
  // A screen without a session reports a connected link, which keeps drafts editable.
  next.link = session_ ? session_->link() : LinkStatus{LinkState::connected};
  next.linkDown = linkIsDown(session_);
  next.wordWrap = workspace_->wordWrap();
  next.active = workspace_->activeIndex();
  next.chips.clear();
  for (const EditorTabPtr& t : workspace_->tabs()) {
    // A draft is identified by its draft name, as it has no place on disk yet; a file by its path.
    next.chips << EditorChip{t->draftName() ? *t->draftName() : t->document().path, t->name(), t->dirty()};
  }
  next.readOnly = tab ? tab->document().readOnly : ReadOnlyReason::none;
  next.languageId = tab ? tab->languageId() : QString();
  next.draft = tab && tab->draftName().has_value();
  // Undo, redo, save and reindent all build on this flag, so a read-only file or a lost link turns
  // them off together.
  next.editable = tab && next.readOnly == ReadOnlyReason::none && !next.linkDown;
  EditingController* text = tab ? tab->controller() : nullptr;
  next.canUndo = next.editable && text && text->canUndo();
  next.canRedo = next.editable && text && text->canRedo();
  // The chip is looked up only after editable has proved that there is an active tab. A save in
  // progress also keeps the action on, even if the tab is no longer dirty.
  next.canSave = next.editable && (next.chips[next.active].dirty || tab->saving());
  // Wider than canSave: a file that is read only for another reason can still be written under a
  // new name, changed or not. Only binary and too large files are left out.
  next.canSaveAs =
      tab && !next.linkDown && next.readOnly != ReadOnlyReason::binary && next.readOnly != ReadOnlyReason::tooLarge;
  next.canReindent = next.editable && CodeFormat::supports(next.languageId);
  const QString path = tab ? tab->document().path : QString();
  // Reads the running flag carried over in the copy, which is why runFile() calls refresh() after
  // it changes that flag. Debugging has no such condition.
  next.canRun =
      tab && !next.draft && !next.linkDown && !next.running && RunCommands::run(next.languageId, path).has_value();
  next.canDebug = tab && !next.draft && !next.linkDown && RunCommands::debug(next.languageId, path).has_value();
  state_.set(std::move(next));
}

void EditorScreenController::setTheme(const QString& themeId) {
  state_.update([&themeId](EditorScreenState& s) { s.themeId = themeId; });
}

void EditorScreenController::toggleTree() {
  if (!session_) return;
  const bool shown = !current().treeShown;
  state_.update([shown](EditorScreenState& s) {
    s.treeShown = shown;
    s.treeDismissed = !shown;
  });
  // Comes after the state update, so the session's change signal finds nothing left to do in this
  // controller.
  session_->treeVisible().set(shown);
}

// Changes only this screen's dismissed flag; treeShown and the session's own visibility stay as
// they are.
void EditorScreenController::dismissTree() {
  state_.update([](EditorScreenState& s) { s.treeDismissed = true; });
}

// Saves a tab and reports the outcome as a toast. Drafts are passed to saveAs(), and read-only
// files or a lost link are refused before the workspace is asked. With force set, the workspace is
// told to write despite a conflict.
QCoro::Task<EditorSaveResult> EditorScreenController::save(EditorTabPtr tab, bool force) {
  const LifetimeGuard guard = life_.guard();
  const AppLocalizations& t = ui_.texts();
  if (!tab) co_return EditorSaveResult::failed;
  if (tab->draftName()) {
    // Drafts take a name first: the save-as flow asks for it.
    QCoro::Task<void> naming = saveAs(tab);
    co_await std::move(naming);
    // saveAs() returns nothing, so success is read from the tab: a saved draft has lost its draft
    // name. A cancelled name question therefore counts as failed.
    co_return tab->draftName() ? EditorSaveResult::failed : EditorSaveResult::saved;
  }
  if (tab->document().readOnly != ReadOnlyReason::none) {
    ui_.toast(readOnlyText(t, tab->document().readOnly));
    co_return EditorSaveResult::readOnly;
  }
  if (linkIsDown(session_)) {
    ui_.toast(t.text(linkDownMessage));
    co_return EditorSaveResult::readOnly;
  }
  QCoro::Task<EditorSaveResult> saving = workspace_->save(tab, force);
  const EditorSaveResult result = co_await std::move(saving);
  if (guard.gone()) co_return result;
  switch (result) {
    case EditorSaveResult::saved:
      ui_.toast(ui_.texts().text(saved, {{"name", tab->name()}}));
      break;
    case EditorSaveResult::conflict: {
      // The answer may save, reload or do nothing, yet this call still returns conflict. A caller
      // that needs to know whether the text reached the file should look at tab->dirty(), as
      // runFile() and debugFile() do.
      QCoro::Task<void> asking = conflict(tab);
      co_await std::move(asking);
      break;
    }
    case EditorSaveResult::readOnly:
      ui_.toast(readOnlyText(ui_.texts(), tab->document().readOnly));
      break;
    case EditorSaveResult::failed:
      ui_.toast(ui_.texts().text(saveRefused, {{"error", workspace_->lastError().value_or(QString())}}));
      break;
  }
  co_return result;
}

// Acts on one of three answers: overwrite, reload or save_as. A dismissed question changes
// nothing, and the tab keeps its unsaved text.
QCoro::Task<void> EditorScreenController::conflict(EditorTabPtr tab) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = ui_.askConflict(tab->name());
  const std::optional<QString> answer = co_await std::move(asking);
  if (!answer || guard.gone()) co_return;
  if (*answer == QLatin1String("overwrite")) {
    // Goes back through save() instead of straight to the workspace, so the read-only and link
    // checks run again after the wait and the result gets its toast.
    QCoro::Task<EditorSaveResult> forcing = save(tab, true);
    co_await std::move(forcing);
  } else if (*answer == QLatin1String("reload")) {
    try {
      QCoro::Task<void> reloading = workspace_->reload(tab);
      co_await std::move(reloading);
    } catch (const std::exception& error) {
      if (!guard.gone()) ui_.toast(QString::fromUtf8(error.what()));
    }
  } else if (*answer == QLatin1String("save_as")) {
    QCoro::Task<void> saving = saveAs(tab);
    co_await std::move(saving);
  }
}

// Writes a tab under a name the user gives. The first attempt never overwrites; if the target
// exists, the workspace answers conflict, and only a confirmed second attempt replaces it.
QCoro::Task<void> EditorScreenController::saveAs(EditorTabPtr tab) {
  const LifetimeGuard guard = life_.guard();
  if (!tab) co_return;
  const bool draft = tab->draftName().has_value();
  // A draft goes into the session's root under a plain name; a file anywhere, relative names
  // below its own folder. A draft without a session asks where first.
  if (draft && !(session_ && workspace_->browser())) {
    QCoro::Task<void> placing = saveDraftElsewhere(tab);
    co_await std::move(placing);
    co_return;
  }
  const QString proposed = draft ? *tab->draftName() : SftpPaths::baseName(tab->document().path);
  // The flag allows a path in the answer for files only; a draft gets a plain name.
  QCoro::Task<std::optional<QString>> asking = ui_.askFileName(proposed, !draft);
  const std::optional<QString> answer = co_await std::move(asking);
  if (!answer || guard.gone()) co_return;
  const QString name = answer->trimmed();
  if (name.isEmpty()) co_return;
  QString target;
  if (draft) {
    // The root is read after the question, so a root changed in the meantime is the one used.
    target = SftpPaths::join(session_->root().value(), name);
  } else {
    // For /srv/app/main.py, the answer old/main.py becomes /srv/app/old/main.py, while
    // /tmp/main.py is taken as it is.
    target = name.startsWith(QLatin1Char('/')) ? name : SftpPaths::join(SftpPaths::parent(tab->document().path), name);
  }
  // Both attempts share this lambda, so they can't differ in anything but the overwrite flag. Its
  // parameter hides the text of the same name, which the confirmation below uses.
  auto write = [this, tab, draft, target](bool overwrite) -> QCoro::Task<EditorSaveResult> {
    if (draft) return workspace_->saveDraftTo(tab, workspace_->browser(), target, overwrite);
    return workspace_->saveAs(tab, target, overwrite);
  };
  QCoro::Task<EditorSaveResult> saving = write(false);
  EditorSaveResult result = co_await std::move(saving);
  if (guard.gone()) co_return;
  if (result == EditorSaveResult::conflict) {
    QCoro::Task<bool> confirming = ui_.confirm(wordsOf(nameExists), sameWords(target), wordsOf(overwrite));
    const bool yes = co_await std::move(confirming);
    if (!yes || guard.gone()) co_return;
    QCoro::Task<EditorSaveResult> again = write(true);
    result = co_await std::move(again);
    if (guard.gone()) co_return;
  }
  if (result == EditorSaveResult::saved) {
    ui_.toast(ui_.texts().text(saved, {{"name", SftpPaths::baseName(target)}}));
  } else if (result == EditorSaveResult::failed) {
    ui_.toast(ui_.texts().text(saveRefused, {{"error", workspace_->lastError().value_or(QString())}}));
  }
}

// For drafts that have no session folder to go to. The tab must still have its draft name, which
// is read here without a check. The chosen place brings its own browser, target and overwrite
// choice, so the confirmation appears only if the write still reports a conflict.
QCoro::Task<void> EditorScreenController::saveDraftElsewhere(EditorTabPtr tab) {
  const LifetimeGuard guard = life_.guard();
  const QString text = tab->controller() ? tab->controller()->text() : QString();
  QCoro::Task<std::optional<DraftPlace>> asking = ui_.askDraftPlace(*tab->draftName(), text);
  const std::optional<DraftPlace> place = co_await std::move(asking);
  if (!place || guard.gone()) co_return;
  QCoro::Task<EditorSaveResult> saving = workspace_->saveDraftTo(tab, place->browser, place->target, place->overwrite);
  EditorSaveResult result = co_await std::move(saving);
  if (guard.gone()) co_return;
  if (result == EditorSaveResult::conflict) {
    QCoro::Task<bool> confirming = ui_.confirm(wordsOf(nameExists), sameWords(place->target), wordsOf(overwrite));
    const bool yes = co_await std::move(confirming);
    if (!yes || guard.gone()) co_return;
    QCoro::Task<EditorSaveResult> again = workspace_->saveDraftTo(tab, place->browser, place->target, true);
    result = co_await std::move(again);
    if (guard.gone()) co_return;
  }
  if (result == EditorSaveResult::saved) {
    ui_.toast(ui_.texts().text(saved, {{"name", SftpPaths::baseName(place->target)}}));
  } else if (result == EditorSaveResult::failed) {
    ui_.toast(ui_.texts().text(saveRefused, {{"error", workspace_->lastError().value_or(QString())}}));
  }
}

// Asks only when there are unsaved changes; a clean tab closes at once, without a wait.
QCoro::Task<void> EditorScreenController::closeTab(EditorTabPtr tab) {
  const LifetimeGuard guard = life_.guard();
  if (!tab) co_return;
  if (tab->dirty()) {
    const QString name = tab->name();
    // The name is copied into the lambda because the text is built when the dialog asks for it, in
    // the language of that moment.
    QCoro::Task<bool> asking = ui_.confirm(wordsOf(closeUnsavedTitle), Words([name](const AppLocalizations& t) {
                                             return t.text(closeUnsavedBody, {{"name", name}});
                                           }),
                                           wordsOf(closeWithoutSaving));
    const bool yes = co_await std::move(asking);
    if (!yes || guard.gone()) co_return;
  }
  workspace_->close(tab);
}

QCoro::Task<void> EditorScreenController::goToLine(EditorTabPtr tab) {
  const LifetimeGuard guard = life_.guard();
  if (!tab || !tab->controller()) co_return;
  QCoro::Task<std::optional<QString>> asking = ui_.askLine();
  const std::optional<QString> answer = co_await std::move(asking);
  // The controller is checked a second time because the tab may have lost it while the question
  // was open.
  if (!answer || guard.gone() || !tab->controller()) co_return;
  bool ok = false;
  // Digits only; a number past int's range still means "the last line".
  const qlonglong number = answer->trimmed().toLongLong(&ok);
  if (!ok) co_return;
  // The lower bound of 0 keeps the range valid for clamp, whose result is undefined if the upper
  // limit is below the lower.
  const int last = std::max(tab->controller()->lineCount() - 1, 0);
  // Users count lines from 1, the controller from 0. With 120 lines, 500 becomes 499 and is
  // clamped to 119, the last line; 0 becomes -1 and is clamped to 0. Clamping comes before the
  // cast, so a huge number can't overflow int.
  const int line = int(std::clamp<qlonglong>(number - 1, 0, last));
  tab->controller()->setCaret({line, 0});
  Q_EMIT caretPlaced(tab);
}

// Replaces the whole text only when the formatter changed something, so a well-indented file isn't
// marked as edited.
void EditorScreenController::reindent(const EditorTabPtr& tab) {
  if (!tab || !tab->controller()) return;
  EditingController& text = *tab->controller();
  const QString before = text.text();
  const QString after = CodeFormat::reindent(before, tab->languageId(), tab->document().indent);
  if (after == before) {
    ui_.toast(ui_.texts().text(indentAlreadyRight));
    return;
  }
  // Only the line is remembered: the indentation in front of the caret may change, so the old
  // column would point at other text. The caret goes to the end of that line instead.
  const int caretLine = text.caret().line;
  text.replaceText(after);
  const int line = std::clamp(caretLine, 0, std::max(text.lineCount() - 1, 0));
  const QString lineText = after.section(QLatin1Char('\n'), line, line);
  text.setCaret({line, int(lineText.size())});
  ui_.toast(ui_.texts().text(reindented));
}

}  // namespace quorindal

namespace quorindal {

using namespace editor_texts;

// Opening can throw; the error ends here as a toast, so callers needn't handle it.
QCoro::Task<void> EditorScreenController::openEntry(FileItem entry) {
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<EditorTabPtr> opening = workspace_->open(entry.path);
    co_await std::move(opening);
  } catch (const std::exception& error) {
    if (!guard.gone()) {
      ui_.toast(ui_.texts().text(couldNotOpen, {{"name", entry.name}, {"error", QString::fromUtf8(error.what())}}));
    }
  }
}

// Carries out one entry of the tree's menu. Cases that alter a folder break out of the switch and
// reach the relisting at the end; the others return early. A failed action is also followed by a
// relisting, since part of it may have happened, such as a file created but not opened.
QCoro::Task<void> EditorScreenController::treeAction(FileItem entry, TreeMenuAction action) {
  const LifetimeGuard guard = life_.guard();
  if (!session_ || !session_->browser()) co_return;
  // A copy of the pointer, so the service stays alive across the waits below.
  const std::shared_ptr<FilesService> browser = session_->browser();
  // The folder to list again. Rename and trash change the entry's parent; the two create actions
  // switch this to the entry itself, which is the folder they create in.
  QString touched = SftpPaths::parent(entry.path);
  try {
    switch (action) {
      case TreeMenuAction::open: {
        QCoro::Task<void> opening = openEntry(entry);
        co_await std::move(opening);
        co_return;
      }
      case TreeMenuAction::newFile: {
        touched = entry.path;
        QCoro::Task<std::optional<QString>> asking = ui_.askNewFileName();
        const std::optional<QString> name = co_await std::move(asking);
        if (!name || !isValidEntryName(name->trimmed()) || guard.gone()) co_return;
        const QString path = SftpPaths::join(entry.path, name->trimmed());
        QCoro::Task<void> creating = browser->createFile(path);
        co_await std::move(creating);
        if (guard.gone()) co_return;
        QCoro::Task<EditorTabPtr> opening = workspace_->open(path);
        co_await std::move(opening);
        break;
      }
      case TreeMenuAction::newFolder: {
        touched = entry.path;
        QCoro::Task<std::optional<QString>> asking = ui_.askEntryName(files_texts::newFolder, QString());
        const std::optional<QString> name = co_await std::move(asking);
        if (!name || !isValidEntryName(*name) || guard.gone()) co_return;
        QCoro::Task<void> making = browser->mkdir(SftpPaths::join(entry.path, *name));
        co_await std::move(making);
        break;
      }
      case TreeMenuAction::setRoot:
        // The tree starts again from the new root by itself.
        session_->setRoot(entry.path);
        // Without a terminal the session is on a local folder, and the ui is told which one was
        // used.
        if (!session_->terminal()) ui_.localFolderUsed(entry.path);
        co_return;
      case TreeMenuAction::rename: {
        QCoro::Task<std::optional<QString>> asking = ui_.askEntryName(files_texts::rename, entry.name);
        const std::optional<QString> name = co_await std::move(asking);
        // An unchanged name ends here, so no rename of an entry onto itself is sent.
        if (!name || *name == entry.name || !isValidEntryName(*name) || guard.gone()) co_return;
        QCoro::Task<void> renaming = browser->rename(entry.path, SftpPaths::join(touched, *name));
        co_await std::move(renaming);
        break;
      }
      case TreeMenuAction::trash: {
        QCoro::Task<TrashItem> trashing = browser->trash(entry.path);
        co_await std::move(trashing);
        if (!guard.gone()) ui_.toast(ui_.texts().text(movedToTrash, {{"name", entry.name}}));
        break;
      }
      case TreeMenuAction::copyPath:
        ui_.copyText(entry.path);
        ui_.toast(ui_.texts().text(pathCopied));
        co_return;
      case TreeMenuAction::reveal:
        ui_.reveal(entry.path);
        co_return;
      case TreeMenuAction::openInBrowser:
        ui_.openInBrowser(entry.path);
        co_return;
    }
  } catch (const std::exception& error) {
    if (guard.gone()) co_return;
    ui_.toast(QString::fromUtf8(error.what()));
  }
  if (guard.gone() || !tree_) co_return;
  QCoro::Task<void> listing = tree_->refresh(touched);
  co_await std::move(listing);
}

// Builds the shell line that runs a command in the file's own folder: /srv/app/main.py gives
// /srv/app. For /main.py the slash is at 0 and the part before it would be empty, so the root is
// used. The && keeps the command from running elsewhere if cd fails. The folder is quoted here,
// but the command is added as it is and must be ready for the shell.
QString EditorScreenController::runLine(const QString& path, const QString& command) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
  return QStringLiteral("cd ") + GitClone::quote(folder) + QStringLiteral(" && ") + command;
}

// A local terminal is ruled out first, whatever else it offers. Any other counts as remote if it
// has a host id or can itself run commands.
bool EditorScreenController::runsOnHost(const TerminalSession& terminal) {
  if (dynamic_cast<const LocalTerminalSession*>(&terminal)) return false;
  return terminal.hostId().has_value() || dynamic_cast<const RemoteCommandRunner*>(&terminal) != nullptr;
}

// Runs the saved file, on the host with its outcome kept in the state, or else by typing the line
// into a local terminal, where no outcome is recorded. Drafts are refused because they have no
// path, and a second run is refused while one is going on.
QCoro::Task<void> EditorScreenController::runFile(EditorTabPtr tab) {
  if (!tab || tab->draftName() || current().running) co_return;
  const QString path = tab->document().path;
  const std::optional<QString> command = RunCommands::run(tab->languageId(), path);
  if (!command) co_return;
  const LifetimeGuard guard = life_.guard();
  if (tab->dirty()) {
    QCoro::Task<EditorSaveResult> saving = save(tab);
    co_await std::move(saving);
    // Still being dirty covers every way the save can fall short, such as a cancelled question, a
    // conflict left open or an error, and stops an outdated file from being run.
    if (guard.gone() || tab->dirty()) co_return;
  }
  const QString line = runLine(path, *command);
  const std::shared_ptr<TerminalSession> terminal = session_ ? session_->terminal() : nullptr;
  if (!terminal || !runsOnHost(*terminal)) {
    QCoro::Task<void> typing = ui_.runInLocalTerminal(line);
    co_await std::move(typing);
    co_return;
  }
  // Published first with neither result nor error, which marks a run in progress; one of the two
  // is filled in when it ends.
  EditorRunOutcome outcome{*command, path, std::nullopt, std::nullopt};
  state_.update([&outcome](EditorScreenState& s) {
    s.running = true;
    s.runOutcome = outcome;
  });
  // Changing the flag alone doesn't update canRun, which is computed only in refresh().
  refresh();
  try {
    QCoro::Task<CommandResult> running = ui_.runRemote(terminal, line);
    outcome.result = co_await std::move(running);
  } catch (const CommandRunException& error) {
    // A code with a message reads "code: message"; an empty message leaves just the code.
    outcome.error = error.code() + (error.message().isEmpty() ? QString() : QStringLiteral(": ") + error.message());
  } catch (const std::exception& error) {
    outcome.error = QString::fromUtf8(error.what());
  }
  if (guard.gone()) co_return;
  // Writes the outcome again in full, so one that was closed during the run reappears when it
  // finishes.
  state_.update([&outcome](EditorScreenState& s) {
    s.running = false;
    s.runOutcome = outcome;
  });
  refresh();
  // Only a run that couldn't be carried out gets this toast. A result that came back does not,
  // whatever it contains.
  if (outcome.error) ui_.toast(ui_.texts().text(runFailed));
}

// Same checks and save as runFile(), but the line is typed into a terminal, since a debugger needs
// the user's input. The session's terminal is used whether local or remote, and neither the
// running flag nor the outcome is touched.
QCoro::Task<void> EditorScreenController::debugFile(EditorTabPtr tab) {
  if (!tab || tab->draftName()) co_return;
  const QString path = tab->document().path;
  const std::optional<QString> command = RunCommands::debug(tab->languageId(), path);
  if (!command) co_return;
  const LifetimeGuard guard = life_.guard();
  if (tab->dirty()) {
    QCoro::Task<EditorSaveResult> saving = save(tab);
    co_await std::move(saving);
    if (guard.gone() || tab->dirty()) co_return;
  }
  const QString line = runLine(path, *command);
  if (const std::shared_ptr<TerminalSession> terminal = session_ ? session_->terminal() : nullptr) {
    ui_.typeInto(terminal, line);
    co_return;
  }
  QCoro::Task<void> typing = ui_.runInLocalTerminal(line);
  co_await std::move(typing);
}

// Returns the menu's entry ids in display order. A pinned folder in a host session with local
// support gives pick, local, unpin, an empty entry and close.
QStringList EditorScreenController::folderMenu(bool hostSession, bool localSupported, bool pinned) {
  QStringList entries{QStringLiteral("pick")};
  if (hostSession && localSupported) entries << QStringLiteral("local");
  entries << (pinned ? QStringLiteral("unpin") : QStringLiteral("pin")) << QString() << QStringLiteral("close");
  return entries;
}

// Clears only the shown outcome; a run in progress goes on and keeps its running flag.
void EditorScreenController::closeRunOutcome() {
  state_.update([](EditorScreenState& s) { s.runOutcome.reset(); });
}

}  // namespace quorindal
