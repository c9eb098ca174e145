/*
 * Manages the tabs of one workspace and runs their loads and saves as coroutines. Opening a path
 * returns the tab that already has it, or loads the document and appends a tab. save, saveAs and
 * saveDraftTo lead into saving, which lines up the saves of one tab through its lastSave_. After
 * an await the guard is asked whether the workspace still lives before the object is touched
 * again.
 */
#include "ssh/editor/editor_workspace.h"

#include "ssh/editor/draft_names.h"
#include "ssh/files/files_service.h"
#include "ssh/files/sftp_failure.h"

#include <QCoroFuture>
#include <QPromise>

#include <algorithm>

namespace quorindal {
namespace {

// Ends a save's turn however the save ends, so the next save of the tab goes on.
class SaveTurn {
 public:
  SaveTurn() : promise_(std::make_shared<QPromise<void>>()) { promise_->start(); }
  ~SaveTurn() { promise_->finish(); }
  SaveTurn(const SaveTurn&) = delete;
  SaveTurn& operator=(const SaveTurn&) = delete;
  QFuture<void> future() { return promise_->future(); }

 private:
  std::shared_ptr<QPromise<void>> promise_;
};

}  // namespace

EditorWorkspace::EditorWorkspace(std::shared_ptr<FilesService> browser, EditingControllerFactory controllers)
    : browser_(std::move(browser)), controllers_(std::move(controllers)) {}

EditorWorkspace::~EditorWorkspace() {
  // Comes first, so that loads and saves still waiting find the guard gone and return without
  // touching this object.
  life_.end();
  for (const EditorTabPtr& tab : tabs_) tab->dispose();
}

int EditorWorkspace::activeIndex() const {
  if (tabs_.isEmpty()) return -1;
  return std::clamp(selectedIndex_, 0, int(tabs_.size()) - 1);
}

EditorTabPtr EditorWorkspace::active() const {
  const int index = activeIndex();
  return index < 0 ? nullptr : tabs_[index];
}

void EditorWorkspace::select(int index) {
  if (index < 0 || index >= tabs_.size()) return;
  selectedIndex_ = index;
  notify();
}

void EditorWorkspace::selectTab(const EditorTabPtr& tab) { select(int(tabs_.indexOf(tab))); }

EditorTabPtr EditorWorkspace::tabAt(const QString& path) const {
  for (const EditorTabPtr& tab : tabs_) {
    if (tab->document().path == path) return tab;
  }
  return nullptr;
}

QCoro::Task<EditorTabPtr> EditorWorkspace::open(QString path) {
  if (EditorTabPtr shown = tabAt(path)) {
    selectTab(shown);
    co_return shown;
  }
  if (!browser_) throw SftpFailure(SftpFailureKind::unsupported, QStringLiteral("No file interface: ") + path, path);
  const LifetimeGuard guard = life_.guard();
  // A reference of its own keeps the file interface alive over the await even if the workspace
  // goes.
  const std::shared_ptr<FilesService> browser = browser_;
  QCoro::Task<RemoteDocument> opening = browser->openDocument(path);
  RemoteDocument document = co_await std::move(opening);
  if (guard.gone()) co_return EditorTabPtr();
  // Opened twice at once: the second finds the first's tab.
  if (EditorTabPtr shown = tabAt(path)) {
    selectTab(shown);
    co_return shown;
  }
  std::unique_ptr<EditingController> controller = controllers_(document.text, document.indent.width);
  auto tab = std::make_shared<EditorTab>(std::move(controller), std::move(document));
  tabs_.append(tab);
  selectedIndex_ = int(tabs_.size()) - 1;
  notify();
  co_return tab;
}

std::shared_ptr<FilesService> EditorWorkspace::browserOf(const EditorTab& tab) const {
  return tab.browser_ ? tab.browser_ : browser_;
}

QCoro::Task<EditorSaveResult> EditorWorkspace::save(EditorTabPtr tab, bool force) {
  // Answered at once, without a turn in the queue; saveAs and saveDraftTo skip this check and take
  // a path of their own.
  if (tab->document().readOnly != ReadOnlyReason::none) co_return EditorSaveResult::readOnly;
  QCoro::Task<EditorSaveResult> running = saving(std::move(tab), SaveKind::inPlace, QString(), force, nullptr);
  co_return co_await std::move(running);
}

QCoro::Task<EditorSaveResult> EditorWorkspace::saveAs(EditorTabPtr tab, QString path, bool overwrite) {
  QCoro::Task<EditorSaveResult> running = saving(std::move(tab), SaveKind::as, std::move(path), overwrite, nullptr);
  co_return co_await std::move(running);
}

QCoro::Task<EditorSaveResult> EditorWorkspace::saveDraftTo(EditorTabPtr tab, std::shared_ptr<FilesService> browser,
                                                           QString path, bool overwrite) {
  QCoro::Task<EditorSaveResult> running =
      saving(std::move(tab), SaveKind::draft, std::move(path), overwrite, std::move(browser));
  co_return co_await std::move(running);
}

QCoro::Task<EditorSaveResult> EditorWorkspace::saving(EditorTabPtr tab, SaveKind kind, QString path, bool flag,
                                                      std::shared_ptr<FilesService> through) {
  const LifetimeGuard guard = life_.guard();
  // The text as it is now: what is typed while the save runs leaves the tab dirty.
  const QString text = tab->controller() ? tab->controller()->text() : tab->savedText();
  // Read before lastSave_ is replaced by this save's own future, which makes a chain: of three
  // quick saves the third waits for the second and the second for the first. Nothing suspends in
  // between, so no other save can slip in.
  const QFuture<void> before = tab->lastSave_;
  SaveTurn turn;
  tab->lastSave_ = turn.future();
  ++tab->pendingSaves_;
  notify();
  // A tab's first save finds a default QFuture, which counts as finished, and goes straight on.
  if (!before.isFinished()) {
    QFuture<void> waiting = before;
    co_await waiting;
    if (guard.gone()) co_return EditorSaveResult::failed;
  }
  EditorSaveResult result = EditorSaveResult::failed;
  try {
    const std::shared_ptr<FilesService> browser = kind == SaveKind::draft ? through : browserOf(*tab);
    // Thrown inside the try, so a missing file interface ends as failed with lastError_ set
    // instead of reaching the caller.
    if (!browser) throw SftpFailure(SftpFailureKind::unsupported, QStringLiteral("No file interface: ") + tab->name());
    // Against the document the save before this one returned.
    const RemoteDocument document = tab->document();
    QCoro::Task<SaveOutcome> writing = kind == SaveKind::inPlace ? browser->saveDocument(document, text, flag)
                                                                 : browser->saveDocumentAs(document, path, text, flag);
    const SaveOutcome outcome = co_await std::move(writing);
    if (guard.gone()) co_return EditorSaveResult::failed;
    switch (outcome.status) {
      case SaveStatus::saved:
        tab->takeSaved(outcome.document.value_or(tab->document_), text);
        // A new path can mean another language; a save in place keeps the one set by setLanguage.
        if (kind != SaveKind::inPlace) tab->languageId_ = tab->document_.language.id;
        if (kind == SaveKind::draft) {
          // From now on save and reload of this tab go through the interface it was written with,
          // and its name comes from the document's path.
          tab->browser_ = browser;
          tab->draftName_.reset();
        }
        result = EditorSaveResult::saved;
        break;
      case SaveStatus::conflict:
        result = EditorSaveResult::conflict;
        break;
      case SaveStatus::readOnly:
        result = EditorSaveResult::readOnly;
        break;
    }
  } catch (const std::exception& error) {
    if (guard.gone()) co_return EditorSaveResult::failed;
    lastError_ = QString::fromStdString(error.what());
    result = EditorSaveResult::failed;
  }
  // Falls before notify, so that listeners asking saving() see the new state; with a second save
  // waiting it goes from 2 to 1 and saving() stays true.
  --tab->pendingSaves_;
  notify();
  co_return result;
}

QCoro::Task<void> EditorWorkspace::reload(EditorTabPtr tab) {
  const std::shared_ptr<FilesService> browser = browserOf(*tab);
  if (!browser) throw SftpFailure(SftpFailureKind::unsupported, QStringLiteral("No file interface: ") + tab->name());
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<RemoteDocument> reading = browser->reloadDocument(tab->document());
  RemoteDocument document = co_await std::move(reading);
  if (guard.gone()) co_return;
  const QString text = document.text;
  // An ordinary edit for the controller, so undo can bring back the text from before the reload.
  if (tab->controller()) tab->controller()->replaceText(text);
  tab->languageId_ = document.language.id;
  tab->takeSaved(std::move(document), text);
  notify();
}

void EditorWorkspace::close(const EditorTabPtr& tab) {
  const qsizetype index = tabs_.indexOf(tab);
  if (index < 0) return;
  tabs_.removeAt(index);
  tab->dispose();
  // Closing the last of three tabs while it is selected turns 2 into 1; with no tab left the index
  // becomes 0 and activeIndex answers -1.
  if (selectedIndex_ >= tabs_.size()) selectedIndex_ = std::max(int(tabs_.size()) - 1, 0);
  notify();
}

EditorTabPtr EditorWorkspace::newDraft(const QString& name) {
  QStringList drafts;
  // Only drafts compete for the name; a file tab with the same name does not count.
  for (const EditorTabPtr& tab : tabs_) {
    if (tab->draftName()) drafts << tab->name();
  }
  const QString candidate = uniqueDraftName(name, drafts);
  auto tab = std::make_shared<EditorTab>(controllers_(QString(), 2), draftDocument(candidate), candidate);
  tabs_.append(tab);
  selectedIndex_ = int(tabs_.size()) - 1;
  notify();
  return tab;
}

void EditorWorkspace::setLanguage(const EditorTabPtr& tab, const QString& languageId) {
  // Lasts until a reload, or a successful saveAs or saveDraftTo, takes the language from the
  // document again.
  tab->languageId_ = languageId;
  notify();
}

void EditorWorkspace::toggleWordWrap() {
  wordWrap_ = !wordWrap_;
  notify();
}

void EditorWorkspace::dispose() {
  for (const EditorTabPtr& tab : tabs_) tab->dispose();
  tabs_.clear();
  // Removes the listeners of this object, so none of them is told that the tabs went.
  disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace quorindal
