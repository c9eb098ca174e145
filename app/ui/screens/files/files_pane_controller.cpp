/*
 * Runs the file pane's operations on a remote host and publishes the result as one state value
 * that the view draws. Navigation goes through goWith to relist, which changes the path, numbers
 * the listing and accepts the answer only if no newer listing was asked for. Most operations that
 * change the host's files follow one course: ask through the pane's UI, wait for the service,
 * report the outcome as a toast and list the folder again. The operations are coroutines, so the
 * controller can be destroyed during any wait; those that use it afterwards take a lifetime guard
 * first and check it on resuming. start is meant to run first, but it gives way to any navigation
 * made before the home folder is known.
 */
#include "ui/screens/files/files_pane_controller.h"

#include "l10n/app_localizations.h"
#include "ssh/files/failure_text.h"
#include "ssh/files/file_kinds.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/files/trash_item.h"
#include "ui/screens/files/files_texts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorindal {

namespace {

// A folder is deleted with its contents; a link to one goes as a link.
bool recursiveFor(const FileItem& entry) { return entry.isDir && !entry.isLink; }

// Copies `path` beside itself; `copy` takes the new path.
QCoro::Task<void> duplicateInto(std::shared_ptr<FilesService> service, QString path, std::shared_ptr<QString> copy) {
  // The parameters are taken by value, so they live in this coroutine's frame through the wait. If
  // the service throws, `copy` keeps its empty string and the exception goes on to changeThenList.
  QCoro::Task<SftpPlacement> copying = service->duplicate(path);
  const SftpPlacement placement = co_await std::move(copying);
  *copy = placement.path;
}

}  // namespace

// Nothing is listed here; that waits for start or a navigation. `ui` is held by reference and so
// must outlive the controller.
FilesPaneController::FilesPaneController(std::shared_ptr<FilesService> service, FilesPaneUi& ui, QObject* parent)
    : QObject(parent), service_(std::move(service)), ui_(ui) {}

// Ending the lifetime comes before disposing of the service, so an operation that resumes from
// here on finds its guard gone and leaves the controller and the UI alone.
FilesPaneController::~FilesPaneController() {
  life_.end();
  // Transfers under way go on without being shown.
  service_->dispose();
}

// The test holds its own copies of the two settings, so it can outlive this call but does not
// follow later changes: a new filter needs a new test. The filter is trimmed and lowered once: "
// Log " becomes "log" and keeps both "syslog" and "LOGS.txt".
std::function<bool(const FileItem&)> FilesPaneController::visibleTest() const {
  return [showHidden = current().showHidden, needle = current().filter.trimmed().toLower()](const FileItem& entry) {
    // This comes before the filter, so a hidden entry stays out even when its name matches the
    // needle.
    if (!showHidden && entry.name.startsWith(QLatin1Char('.'))) return false;
    return needle.isEmpty() || entry.name.toLower().contains(needle);
  };
}

// Empty both for an empty folder and while no listing is loaded; `entries` in the state tells the
// two apart.
QList<FileItem> FilesPaneController::visible() const {
  QList<FileItem> out;
  if (!current().entries) return out;
  const std::function<bool(const FileItem&)> inView = visibleTest();
  for (const FileItem& entry : *current().entries) {
    if (inView(entry)) out.append(entry);
  }
  return out;
}

QList<FileItem> FilesPaneController::selectedEntries() const {
  QList<FileItem> out;
  if (!current().entries) return out;
  // Walking the entries rather than the selection set gives the result the listing's order, which
  // dragPayload relies on, and leaves out selected paths that the listing does not hold.
  for (const FileItem& entry : *current().entries) {
    if (current().selection.contains(entry.path)) out.append(entry);
  }
  return out;
}

// --- The view's state

QCoro::Task<void> FilesPaneController::start() {
  // The guard is taken before the first wait, while the controller surely exists; after each wait
  // it is asked before any member is read.
  const LifetimeGuard guard = life_.guard();
  QString home;
  try {
    QCoro::Task<QString> resolving = service_->resolveInitialPath();
    home = co_await std::move(resolving);
    // A folder the user (or a reveal) went to meanwhile wins over the home.
    if (guard.gone() || navigated_) co_return;
  } catch (...) {
    // A failure to find the home is dropped too once the user has gone elsewhere, or its error
    // would cover the folder they are looking at.
    if (guard.gone() || navigated_) co_return;
    state_.update([&](FilesPaneState& s) { s.error = failureText(std::current_exception()); });
    co_return;
  }
  // The callback refers to `home` in this frame. That holds because relist calls it before its
  // first wait and this frame waits for relist to end.
  QCoro::Task<void> loading = relist(false, [&](FilesPaneState& s) { s.path = home; });
  co_await std::move(loading);
}

QCoro::Task<void> FilesPaneController::load(bool keepSelection) {
  QCoro::Task<void> loading = relist(keepSelection, {});
  co_await std::move(loading);
}

// All listings of the folder shown pass through here. Failures of the listing become the state's
// `error` instead of being thrown, so callers need not catch them and may drop the task.
QCoro::Task<void> FilesPaneController::relist(bool keepSelection, std::function<void(FilesPaneState&)> first) {
  const LifetimeGuard guard = life_.guard();
  // One change: what led here (a new folder, say) and the listing under way are shown together.
  quint64 listing = 0;
  state_.update([&](FilesPaneState& s) {
    if (first) first(s);
    // Each request takes the next number, and the answer is kept only if the state still has that
    // number. If /a is asked as 5 and /b as 6, a late answer for /a finds 6 and is dropped,
    // whichever arrives first.
    listing = ++s.listing;
    s.entries.reset();
    s.error.reset();
    // With `keepSelection` the paths stay selected during the wait, although `entries` is empty
    // until the answer comes.
    if (!keepSelection) s.selection.clear();
  });
  // A copy, since the state's path can change while the listing runs.
  const QString path = current().path;
  std::exception_ptr failure;
  std::optional<QList<FileItem>> listed;
  try {
    QCoro::Task<QList<FileItem>> listingTask = service_->list(path);
    listed = co_await std::move(listingTask);
  } catch (...) {
    failure = std::current_exception();
  }
  // This must precede the comparison below, which already reads the controller's state.
  if (guard.gone()) co_return;
  // Only the answer for the folder asked last is shown.
  if (listing == current().listing) {
    state_.update([&](FilesPaneState& s) {
      if (listed) {
        s.entries = *listed;
        QSet<QString> present;
        for (const FileItem& entry : *listed) present.insert(entry.path);
        // A kept selection can name entries that have since been removed or renamed; those paths
        // drop out here. Later operations thus don't act on a path that is no longer listed.
        s.selection.intersect(present);
        // A pending reveal replaces the selection and is used up. If the path is not in this
        // listing it stays pending, and a later listing that holds it will select it.
        if (s.pendingReveal && present.contains(*s.pendingReveal)) {
          s.selection = {*s.pendingReveal};
          s.pendingReveal.reset();
        }
      } else {
        s.error = failureText(failure);
      }
    });
  }
  // The count is renewed even when the listing failed or its answer came too late, since it does
  // not depend on the folder shown.
  QCoro::Task<void> counting = refreshTrashCount();
  co_await std::move(counting);
}

// The trash is listed only to count its items. A failure changes nothing and is not shown, so it
// cannot hide a folder listing that succeeded.
QCoro::Task<void> FilesPaneController::refreshTrashCount() {
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<QList<TrashItem>> listing = service_->listTrash();
    const QList<TrashItem> items = co_await std::move(listing);
    if (guard.gone()) co_return;
    state_.update([&](FilesPaneState& s) { s.trashCount = int(items.size()); });
  } catch (...) {
    // The count stays as it was.
  }
}

QCoro::Task<void> FilesPaneController::go(QString path) {
  QCoro::Task<void> going = goWith(std::move(path), {});
  co_await std::move(going);
}

QCoro::Task<void> FilesPaneController::goWith(QString path, std::function<void(FilesPaneState&)> also) {
  // Set before any wait, so a start still resolving the home folder sees it and withdraws. It is
  // not reset: from here on the user's navigation has precedence.
  navigated_ = true;
  QCoro::Task<void> loading = relist(false, [&](FilesPaneState& s) {
    // `also` runs first, so the path and the closed path field set after it hold whatever it
    // changes.
    if (also) also(s);
    s.path = SftpPaths::normalize(path);
    s.editingPath = false;
  });
  co_await std::move(loading);
}

QCoro::Task<void> FilesPaneController::up() {
  // The root has no parent to go to; without this the same folder would be listed again and the
  // selection lost.
  if (current().path == QLatin1String("/")) co_return;
  QCoro::Task<void> going = go(SftpPaths::parent(current().path));
  co_await std::move(going);
}

void FilesPaneController::reveal(const FilesRevealRequest& request) {
  // Only the latest serial is remembered, and it starts at 0: a first request with serial 0 is
  // taken as already handled.
  if (request.serial == lastReveal_) return;
  lastReveal_ = request.serial;
  const QString revealed = SftpPaths::normalize(request.path);
  // Revealing /srv/www/a.txt lists /srv/www and leaves the file's path pending for relist to
  // select. The task is not awaited: a QCoro task starts when called and runs on after its handle
  // is dropped.
  goWith(SftpPaths::parent(revealed), [revealed](FilesPaneState& s) {
    s.pendingReveal = revealed;
    s.trashView = false;
  });
}

void FilesPaneController::submitPath(const QString& text) {
  const QString wanted = text.trimmed();
  if (wanted.isEmpty()) {
    setEditingPath(false);
    return;
  }
  // A leading slash makes the text absolute. Otherwise it is joined to the current folder: "logs"
  // typed in /srv goes to /srv/logs. goWith normalizes the result and closes the field in the same
  // change.
  go(wanted.startsWith(QLatin1Char('/')) ? wanted : SftpPaths::join(current().path, wanted));
}

void FilesPaneController::setSelection(QSet<QString> selection) {
  state_.update([&](FilesPaneState& s) { s.selection = std::move(selection); });
}

void FilesPaneController::setSort(const QString& column, bool ascending) {
  state_.update([&](FilesPaneState& s) {
    s.sortColumn = column;
    s.sortAscending = ascending;
  });
}

void FilesPaneController::setShowHidden(bool on) {
  state_.update([on](FilesPaneState& s) { s.showHidden = on; });
}

void FilesPaneController::setFilter(const QString& filter) {
  state_.update([&](FilesPaneState& s) { s.filter = filter; });
}

void FilesPaneController::setTrashView(bool on) {
  // This switches the view only; the folder's path, entries and selection stay as they are for
  // when the view returns.
  state_.update([on](FilesPaneState& s) { s.trashView = on; });
}

void FilesPaneController::setEditingPath(bool on) {
  state_.update([on](FilesPaneState& s) { s.editingPath = on; });
}

// --- Entry actions

QList<FileItem> FilesPaneController::targetsOf(const FileItem& clicked) const {
  // A clicked entry outside the selection is acted on alone, and the selection is left as it is.
  // The result can be empty: while a listing with a kept selection runs, the paths are selected
  // but there are no entries to return.
  if (current().selection.contains(clicked.path) && current().selection.size() > 1) return selectedEntries();
  return {clicked};
}

// Items that need one entry are left out for several. Separators are added whatever is around
// them: for two selected files the list is download, separator, move, separator, separator, trash,
// forever.
QList<std::optional<QString>> FilesPaneController::entryMenuIds(const FileItem& clicked) const {
  const QList<FileItem> targets = targetsOf(clicked);
  const bool single = targets.size() == 1;
  // One file among the targets is enough to offer a download, since download passes over the
  // folders.
  const bool anyFile = std::any_of(targets.begin(), targets.end(), [](const FileItem& e) { return !e.isDir; });
  QList<std::optional<QString>> ids;
  auto add = [&ids](bool shown, const char* id) {
    if (shown) ids.append(QString::fromLatin1(id));
  };
  add(single && clicked.isDir, "open");
  add(single && clicked.isDir, "edit_folder");
  add(single && !clicked.isDir, "edit");
  add(single && !clicked.isDir, "edit_with_folder");
  add(anyFile, "download");
  ids.append(std::nullopt);
  add(single, "rename");
  add(true, "move");
  add(single, "duplicate");
  add(single, "copy_path");
  ids.append(std::nullopt);
  add(single, "perm");
  add(single, "owner");
  ids.append(std::nullopt);
  add(true, "trash");
  add(true, "forever");
  return ids;
}

QCoro::Task<void> FilesPaneController::runEntryMenu(QString id, FileItem clicked) {
  // The targets are worked out when the item is chosen, from the selection at that moment, not
  // from the one the menu was built with.
  const QList<FileItem> targets = targetsOf(clicked);
  QStringList paths;
  for (const FileItem& entry : targets) paths.append(entry.path);
  // This lambda is no coroutine itself: it starts the chosen operation and returns its task, so
  // one await below serves them all. It captures nothing, and the operations copy their arguments
  // into their own frames.
  QCoro::Task<void> running = [](FilesPaneController* self, QString id, FileItem clicked, QList<FileItem> targets,
                                 QStringList paths) -> QCoro::Task<void> {
    if (id == QLatin1String("open")) return self->go(clicked.path);
    if (id == QLatin1String("download")) return self->download(targets);
    if (id == QLatin1String("rename")) return self->rename(clicked);
    if (id == QLatin1String("move")) return self->moveTo(paths);
    if (id == QLatin1String("duplicate")) return self->duplicate(clicked);
    if (id == QLatin1String("perm")) return self->permissions(clicked);
    if (id == QLatin1String("owner")) return self->owner(clicked);
    if (id == QLatin1String("trash")) return self->toTrash(targets);
    if (id == QLatin1String("forever")) return self->deleteForever(targets);
    if (id == QLatin1String("copy_path")) self->copyPath(clicked);
    if (id == QLatin1String("edit_folder")) self->ui_.openInEditor(clicked.path, EditorOpening::folder);
    if (id == QLatin1String("edit")) self->ui_.openInEditor(clicked.path, EditorOpening::file);
    if (id == QLatin1String("edit_with_folder")) self->ui_.openInEditor(clicked.path, EditorOpening::withFolder);
    // The actions that finish at once, and an unknown id, end here with a task that has nothing to
    // do, so the caller always has one to await.
    return []() -> QCoro::Task<void> { co_return; }();
  }(this, std::move(id), std::move(clicked), targets, paths);
  co_await std::move(running);
}

QCoro::Task<void> FilesPaneController::activate(FileItem entry) {
  const LifetimeGuard guard = life_.guard();
  if (entry.isDir) {
    QCoro::Task<void> going = go(entry.path);
    co_await std::move(going);
    co_return;
  }
  if (entry.isLink) {
    std::optional<FileItem> target;
    try {
      // The service is asked what the link leads to, since the entry itself is not marked as a
      // folder.
      QCoro::Task<std::optional<FileItem>> stating = service_->stat(entry.path);
      target = co_await std::move(stating);
    } catch (...) {
      // An unresolvable link opens as a file.
    }
    if (!target || guard.gone()) co_return;
    if (target->isDir) {
      // The link's own path is entered, not its target's, so the path shown keeps the way the user
      // came.
      QCoro::Task<void> going = go(entry.path);
      co_await std::move(going);
      co_return;
    }
  }
  ui_.openInEditor(entry.path, EditorOpening::file);
}

QCoro::Task<void> FilesPaneController::newFolder() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = ui_.askEntryName(files_texts::newFolder, QString());
  const std::optional<QString> name = co_await std::move(asking);
  if (!name || guard.gone()) co_return;
  // The closure has its own share of the service, so the object stays alive for the request even
  // if the controller goes during it.
  QCoro::Task<void> changing = changeThenList(
      [service = service_, path = SftpPaths::join(current().path, *name)] { return service->mkdir(path); });
  co_await std::move(changing);
}

QCoro::Task<void> FilesPaneController::newFile() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = ui_.askFileName(files_texts::newFile);
  const std::optional<QString> name = co_await std::move(asking);
  if (!name || guard.gone()) co_return;
  const QString path = SftpPaths::join(current().path, *name);
  // changeThenList reports a failure itself and returns nothing, so this flag is how the code
  // after it learns whether the file was made.
  auto created = std::make_shared<bool>(false);
  // This lambda is a coroutine, and its captures live in the closure, not in the coroutine's
  // frame. changeThenList holds the closure as a parameter until the change has ended, which keeps
  // them valid.
  QCoro::Task<void> changing = changeThenList([service = service_, path, created]() -> QCoro::Task<void> {
    QCoro::Task<void> creating = service->createFile(path);
    co_await std::move(creating);
    *created = true;
  });
  co_await std::move(changing);
  // The new file opens alone in the editor, while the pane is still there.
  if (*created && !guard.gone()) ui_.openInEditor(path, EditorOpening::file);
}

QCoro::Task<void> FilesPaneController::uploadHere() {
  const LifetimeGuard guard = life_.guard();
  const QString folder = current().path;
  // Compared with the count after the upload: 3 rows before and 3 after mean nothing was sent, so
  // the folder is not listed again.
  const qsizetype rowsBefore = service_->transfers().value().size();
  // Failures end in the transfer rows.
  QCoro::Task<void> uploading = service_->upload(folder);
  co_await std::move(uploading);
  if (guard.gone()) co_return;
  // What was sent shows in the folder it went to; a dismissed picker started no transfer.
  if (service_->transfers().value().size() == rowsBefore || current().path != folder) co_return;
  QCoro::Task<void> loading = load(true);
  co_await std::move(loading);
}

QCoro::Task<void> FilesPaneController::rename(FileItem entry) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<QString>> asking = ui_.askEntryName(files_texts::rename, entry.name);
  const std::optional<QString> name = co_await std::move(asking);
  // An unchanged name ends here without a request to the host.
  if (!name || *name == entry.name || guard.gone()) co_return;
  QCoro::Task<void> changing =
      changeThenList([service = service_, from = entry.path, to = SftpPaths::join(current().path, *name)] {
        return service->rename(from, to);
      });
  co_await std::move(changing);
}

QCoro::Task<void> FilesPaneController::moveTo(QStringList paths) {
  const LifetimeGuard guard = life_.guard();
  const QSet<QString> sources(paths.begin(), paths.end());
  QCoro::Task<std::optional<QString>> asking = ui_.askMoveFolder(int(paths.size()), sources, current().path);
  const std::optional<QString> folder = co_await std::move(asking);
  if (!folder || guard.gone()) co_return;
  QCoro::Task<void> moving = moveInto(paths, *folder);
  co_await std::move(moving);
}

// The way in when the folder is already known; moveTo asks for it first. Entries are moved one
// after another, and a failed one is reported without stopping the rest.
QCoro::Task<void> FilesPaneController::moveInto(QStringList paths, QString folder) {
  const LifetimeGuard guard = life_.guard();
  const QString destination = SftpPaths::normalize(folder);
  int moved = 0;
  QString lastName;
  bool lastCopied = false;
  for (const QString& path : paths) {
    // An entry already in the destination is passed over without being counted. Moving /srv/a and
    // /srv/logs/b to /srv moves only b, so the toast names b rather than giving a count.
    if (SftpPaths::parent(path) == destination) continue;
    try {
      QCoro::Task<SftpPlacement> moving = service_->move(path, destination);
      const SftpPlacement placement = co_await std::move(moving);
      ++moved;
      lastName = SftpPaths::baseName(path);
      lastCopied = placement.copied;
    } catch (...) {
      // The report needs the UI, so the guard is asked inside the handler too; the check after it
      // would come too late.
      if (guard.gone()) co_return;
      report(std::current_exception());
    }
    if (guard.gone()) co_return;
  }
  // Only what moved is counted, so a failed move never reads as done.
  if (moved == 1) {
    ui_.toast(t().text(lastCopied ? files_texts::movedOneCopied : files_texts::movedOne,
                       {{"name", lastName}, {"folder", destination}}));
  } else if (moved > 1) {
    ui_.toast(t().text(files_texts::movedMany, {{"count", QString::number(moved)}, {"folder", destination}}));
  }
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> FilesPaneController::duplicate(FileItem entry) {
  // Shared by the two closures: the change fills it in and the message reads it. changeThenList
  // asks for the message only after the change went through, so the path is there by then.
  auto copy = std::make_shared<QString>();
  QCoro::Task<void> changing =
      changeThenList([service = service_, path = entry.path, copy] { return duplicateInto(service, path, copy); },
                     [this, copy] {
                       return t().text(files_texts::copyCreated, {{"name", SftpPaths::baseName(*copy)}});
                     });
  co_await std::move(changing);
}

void FilesPaneController::copyPath(const FileItem& entry) {
  ui_.copyText(entry.path);
  ui_.toast(t().text(files_texts::pathCopied));
}

QCoro::Task<void> FilesPaneController::permissions(FileItem entry) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<PermissionsChoice>> asking = ui_.askPermissions(entry);
  const std::optional<PermissionsChoice> choice = co_await std::move(asking);
  if (!choice || guard.gone()) co_return;
  // The entry keeps its path, so the listing that follows keeps the selection, unlike after a
  // rename or a move.
  QCoro::Task<void> changing =
      changeThenList([service = service_, path = entry.path,
                      choice = *choice] { return service->chmod(path, choice.mode, choice.recursive); },
                     [this, mode = choice->mode] {
                       return t().text(files_texts::permissionsApplied, {{"mode", octalText(mode)}});
                     },
                     true);
  co_await std::move(changing);
}

QCoro::Task<void> FilesPaneController::owner(FileItem entry) {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<OwnerChoice>> asking = ui_.askOwner(entry);
  const std::optional<OwnerChoice> choice = co_await std::move(asking);
  // With neither a user nor a group chosen there is nothing to change, and no request is made.
  if (!choice || (!choice->uid && !choice->gid) || guard.gone()) co_return;
  // The message shows the resulting pair, filling the part not chosen from the entry. Choosing uid
  // 1000 for an entry with gid 50 gives "1000:50", or "1000:?" when the entry's gid is unknown.
  auto idText = [](std::optional<qint64> chosen, std::optional<qint64> current) {
    if (chosen) return QString::number(*chosen);
    return current ? QString::number(*current) : QStringLiteral("?");
  };
  const QString owner = idText(choice->uid, entry.uid) + QLatin1Char(':') + idText(choice->gid, entry.gid);
  QCoro::Task<void> changing =
      changeThenList([service = service_, path = entry.path,
                      choice = *choice] { return service->chown(path, choice.uid, choice.gid, choice.recursive); },
                     [this, owner] {
                       return t().text(files_texts::ownerApplied, {{"owner", owner}});
                     },
                     true);
  co_await std::move(changing);
}

QCoro::Task<void> FilesPaneController::download(QList<FileItem> entries) {
  // From here on the loop uses only this copy and its own entries, never the controller, so the
  // remaining downloads go on without a guard even if the pane closes.
  const auto service = service_;
  for (const FileItem& entry : entries) {
    if (entry.isDir) continue;
    // A failed or declined download ends in its transfer row.
    QCoro::Task<void> fetching = service->download(entry.path);
    co_await std::move(fetching);
  }
}

QCoro::Task<void> FilesPaneController::toTrash(QList<FileItem> entries) {
  const LifetimeGuard guard = life_.guard();
  // Counts only what went to the trash; entries deleted for good after a refusal are not part of
  // the closing toast.
  int counted = 0;
  QString lastName;
  for (const FileItem& entry : entries) {
    std::exception_ptr failure;
    // The refusal is only noted in the handler, because co_await is not allowed inside a catch
    // block and the question has to be awaited.
    bool unavailable = false;
    try {
      QCoro::Task<TrashItem> trashing = service_->trash(entry.path);
      co_await std::move(trashing);
      ++counted;
      lastName = entry.name;
    } catch (const TrashUnavailable&) {
      unavailable = true;
    } catch (...) {
      failure = std::current_exception();
    }
    if (guard.gone()) co_return;
    if (failure) {
      report(failure);
      continue;
    }
    // An entry that went to the trash is finished here; only a refused one reaches the question,
    // which is asked for each such entry by name.
    if (!unavailable) continue;
    // Only a refusal by the host offers deletion for good.
    QCoro::Task<bool> asking = ui_.confirm(
        wordsOf(files_texts::trashUnavailable),
        [name = entry.name](const AppLocalizations& t) {
          return t.text(files_texts::trashUnavailableBody, {{"name", name}});
        },
        wordsOf(files_texts::deletePermanently));
    const bool confirmed = co_await std::move(asking);
    if (guard.gone()) co_return;
    if (!confirmed) continue;
    try {
      QCoro::Task<void> removing = service_->remove(entry.path, recursiveFor(entry));
      co_await std::move(removing);
    } catch (...) {
      if (guard.gone()) co_return;
      report(std::current_exception());
    }
    if (guard.gone()) co_return;
  }
  if (counted == 1) {
    ui_.toast(t().text(files_texts::trashedOne, {{"name", lastName}}));
  } else if (counted > 1) {
    ui_.toast(t().text(files_texts::trashedMany, {{"count", QString::number(counted)}}));
  }
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> FilesPaneController::deleteForever(QList<FileItem> entries) {
  const LifetimeGuard guard = life_.guard();
  // targetsOf can return nothing while a listing runs, and first() below needs an entry.
  if (entries.isEmpty()) co_return;
  // The question is a function of the texts, so it can be put into words again if the language
  // changes while it is open. It captures the name and count by value and does not depend on
  // `entries`.
  const Words question = [name = entries.first().name, count = entries.size()](const AppLocalizations& t) {
    return count == 1 ? t.text(files_texts::deleteOneQuestion, {{"name", name}})
                      : t.text(files_texts::deleteManyQuestion, {{"count", QString::number(count)}});
  };
  QCoro::Task<bool> asking = ui_.confirm(question, std::nullopt, wordsOf(files_texts::deletePermanently));
  const bool confirmed = co_await std::move(asking);
  if (guard.gone()) co_return;
  if (confirmed) {
    for (const FileItem& entry : entries) {
      try {
        QCoro::Task<void> removing = service_->remove(entry.path, recursiveFor(entry));
        co_await std::move(removing);
      } catch (...) {
        if (guard.gone()) co_return;
        report(std::current_exception());
      }
      if (guard.gone()) co_return;
    }
  }
  // The folder is listed again after a refusal too, and the selection is cleared in either case.
  QCoro::Task<void> loading = load();
  co_await std::move(loading);
}

QCoro::Task<void> FilesPaneController::changeThenList(std::function<QCoro::Task<void>()> change,
                                                      std::function<QString()> said, bool keepSelection) {
  const LifetimeGuard guard = life_.guard();
  bool changed = false;
  try {
    // The change is started inside the try, so an exception thrown before it returns a task is
    // reported like one from the wait.
    QCoro::Task<void> changing = change();
    co_await std::move(changing);
    changed = true;
  } catch (...) {
    if (guard.gone()) co_return;
    report(std::current_exception());
  }
  if (guard.gone()) co_return;
  // The message is built only after a successful change and with the controller known to be alive;
  // the closures passed as `said` use `this`.
  if (changed && said) ui_.toast(said());
  // A failed change is followed by a listing as well, so the pane shows what the host has now.
  QCoro::Task<void> loading = load(keepSelection);
  co_await std::move(loading);
}

void FilesPaneController::report(const std::exception_ptr& failure) { ui_.toast(failureText(failure)); }

// --- Drag and drop

bool FilesPaneController::acceptsDrop(const QStringList& payload, const QString& folder, bool isRow) {
  // Both sides are normalized so that two spellings of one folder compare equal. One refused path
  // refuses the whole payload, as a folder cannot go into itself. An entry's present folder is not
  // tested for here; moveInto passes over such entries.
  const QString target = SftpPaths::normalize(folder);
  for (const QString& dragged : payload) {
    const QString path = SftpPaths::normalize(dragged);
    if (path == target) return false;
    if (SftpPaths::isWithin(target, path)) return false;
  }
  (void)isRow;  // a row's own path is the target: refused above
  return true;
}

QStringList FilesPaneController::dragPayload(const QString& row) const {
  // A row outside the selection is dragged alone, and the selection does not change.
  if (!current().selection.contains(row)) return {row};
  QStringList paths;
  // In listing order, so a move runs as the user sees the rows.
  for (const FileItem& entry : selectedEntries()) paths.append(entry.path);
  return paths;
}

QString FilesPaneController::nameOf(const QString& localPath) {
  // "/tmp/a.txt" gives "a.txt". A path that ends in a slash has an empty last section, so baseName
  // is asked instead; if that gives nothing or the root, a fixed name is used, so the result is
  // never empty.
  QString name = localPath.section(QLatin1Char('/'), -1);
  if (name.isEmpty()) name = SftpPaths::baseName(localPath);
  if (name.isEmpty() || name == QLatin1String("/")) name = QStringLiteral("fichier");
  return name;
}

QCoro::Task<void> FilesPaneController::dropped(QList<DesktopDropItem> items, std::optional<QString> folderUnder) {
  const LifetimeGuard guard = life_.guard();
  const auto service = service_;
  // Settled once, before the waits: files go to the folder they were dropped on even if the user
  // moves on while the question is open.
  const QString target = folderUnder.value_or(current().path);
  if (items.isEmpty()) co_return;
  QList<DropFileSummary> files;
  for (const DesktopDropItem& item : items) {
    qint64 size = 0;
    // The size comes with the item or from the local file; when neither is to be had, it is 0.
    if (item.size) {
      size = *item.size;
    } else if (QFileInfo info(item.localPath); info.exists()) {
      size = info.size();
    }
    // One summary for each item, in the same order: the upload loop below takes the name of
    // items[i] from files[i].
    files.append({nameOf(item.localPath), size});
  }
  QSet<QString> existing;
  // The current folder's names come from the listing already loaded, without asking the host. If
  // none is loaded the set stays empty.
  if (target == current().path) {
    if (current().entries) {
      for (const FileItem& entry : *current().entries) existing.insert(entry.name);
    }
  } else {
    try {
      QCoro::Task<QList<FileItem>> listing = service->list(target);
      const QList<FileItem> listed = co_await std::move(listing);
      for (const FileItem& entry : listed) existing.insert(entry.name);
    } catch (...) {
      // An unreadable target does not stop the drop: it goes on with no known clashes, and without
      // overwriting, claiming each name below still catches files that exist.
      existing.clear();
    }
    if (guard.gone()) co_return;
  }
  QCoro::Task<std::optional<DropChoice>> asking = ui_.askDrop(target, existing, files);
  const std::optional<DropChoice> choice = co_await std::move(asking);
  if (!choice || guard.gone()) co_return;

  int uploaded = 0;
  int skipped = 0;
  for (qsizetype i = 0; i < items.size(); ++i) {
    const DesktopDropItem& item = items[i];
    const QString name = files[i].name;
    if (existing.contains(name) && !choice->overwrite) {
      ++skipped;
      continue;
    }
    const QString remote = SftpPaths::join(target, name);
    try {
      // Items that carry their bytes need no local file, so only the others are checked. The
      // failure thrown here is caught at the end of this round: it is reported, and the next item
      // follows.
      if (!item.bytes) {
        const QFileInfo info(item.localPath);
        if (!info.isFile() || !info.isReadable()) {
          throw SftpFailure(
              info.isDir() ? SftpFailureKind::other : SftpFailureKind::permissionDenied,
              (info.isDir() ? QStringLiteral("Is a directory: ") : QStringLiteral("Cannot read: ")) + item.localPath,
              item.localPath);
        }
      }
      if (!choice->overwrite) {
        // The clash set was read before the dialog: a file of that name made meanwhile must not
        // be overwritten, so the name is taken first and a refusal counts as skipped.
        try {
          QCoro::Task<void> claiming = service->createFile(remote);
          co_await std::move(claiming);
        } catch (const SftpFailure& failure) {
          // Only a name already taken counts as skipped; other failures go on to the outer handler
          // and are reported. This also covers two dropped files of the same name: the first
          // claims it and the second is skipped, though `existing` never held it.
          if (failure.kind() != SftpFailureKind::exists) throw;
          if (guard.gone()) co_return;
          ++skipped;
          continue;
        }
      }
      // A failed upload shows as an error in its transfer row, so the rows added after this point
      // are searched for one with this name.
      const qsizetype rowsBefore = service->transfers().value().size();
      if (item.bytes) {
        QCoro::Task<void> sending = service->uploadBytes(target, name, *item.bytes);
        co_await std::move(sending);
      } else {
        QCoro::Task<void> sending = service->uploadFile(target, LocalPickedFile{name, item.localPath});
        co_await std::move(sending);
      }
      const QList<SftpTransfer> rows = service->transfers().value();
      // The list can be shorter than before if rows were removed during the upload. With 4 before
      // and 2 now the search starts at the end and finds nothing, instead of starting past it.
      const bool failed = std::any_of(rows.begin() + std::min(rowsBefore, rows.size()), rows.end(),
                                      [&name](const SftpTransfer& row) { return row.name == name && row.error; });
      // Only a file claimed above is removed; when overwriting, the one at this path may have been
      // there before the drop. The local `service` lets this run even if the pane has closed,
      // which is why the guard is asked only afterwards.
      if (failed && !choice->overwrite) {
        // The empty file that held the name goes with the failed upload.
        try {
          QCoro::Task<void> removing = service->remove(remote, false);
          co_await std::move(removing);
        } catch (...) {
          // The upload's own failure is what the row reports.
        }
      }
      ++uploaded;
    } catch (...) {
      if (guard.gone()) co_return;
      report(std::current_exception());
    }
    if (guard.gone()) co_return;
  }
  if (uploaded > 0) {
    ui_.toast(t().text(files_texts::uploadedInto, {{"count", QString::number(uploaded)}, {"folder", target}}));
  }
  if (skipped > 0) ui_.toast(t().text(files_texts::skipped, {{"count", QString::number(skipped)}}));
  // Lists the folder shown now, which need not be the target, and keeps its selection.
  QCoro::Task<void> loading = load(true);
  co_await std::move(loading);
}

}  // namespace quorindal
