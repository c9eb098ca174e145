/*
 * Puts an EngineSftpBrowser over a browser chosen by the test, seeds an in-memory tree, and
 * answers a controller's questions from values set beforehand while recording what was asked and
 * shown. PaneHarness installs the service as the engine's file factory before it creates the
 * window, and mount() then puts a pane in it. PaneDriver works on that pane, so mount() has to
 * come first. Its gestures are mouse and key events sent to the real widgets, followed by a turn
 * of the event loop so that a test can read the result directly.
 */
#pragma once

// What the file manager's tests share: a files service over the memory tree or the sshd
// fixture, a window with the application's state whose engine hands that service out, and a
// scripted FilesPaneUi for the controller's tests.

#include "l10n/app_localizations.h"
#include "ssh/files/engine_sftp_browser.h"
#include "ssh/files/memory_sftp_browser.h"
#include "ssh/files/test_local_files.h"
#include "support/run_task.h"
#include "ui/app/fake_terminal_session.h"
#include "ui/screens/files/files_list.h"
#include "ui/screens/files/files_pane.h"
#include "ui/screens/files/files_pane_controller.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace quorindal::test {

// A files service over a browser the test holds.
inline std::shared_ptr<EngineSftpBrowser> serviceOver(std::shared_ptr<SftpBrowser> browser,
                                                      std::shared_ptr<LocalFiles> local = nullptr,
                                                      Clock* clock = nullptr) {
  // A test that wants to script picked files has to pass its own TestLocalFiles, since this one
  // cannot be reached afterwards.
  if (!local) local = std::make_shared<TestLocalFiles>();
  EngineSftpBrowser::Options options;
  options.clock = clock;
  return EngineSftpBrowser::create(
      [browser]() -> QCoro::Task<std::shared_ptr<SftpBrowser>> {
        // The coroutine is a second lambda without captures that takes the browser as a parameter.
        // Parameters are copied into the coroutine's frame, while captures live in the closure and
        // would dangle if it went away before the coroutine finished.
        return
            [](std::shared_ptr<SftpBrowser> b) -> QCoro::Task<std::shared_ptr<SftpBrowser>> { co_return b; }(browser);
      },
      std::move(local), options);
}

inline QByteArray contentOf(SftpBrowser& browser, const QString& path) { return runTask(browser.download(path)); }

// The memory tree most tests list: the home /home/demo and a small /srv.
inline std::shared_ptr<MemorySftpBrowser> memoryTree() {
  auto tree = std::make_shared<MemorySftpBrowser>(QStringLiteral("/home/demo"));
  // One fixed time for all seeded entries, so no expectation depends on when the test runs.
  const QDateTime at = MemorySftpBrowser::defaultTime();
  tree->addFile("/home/demo/notes.txt", QStringLiteral("hello"), at);
  tree->addFile("/home/demo/.profile", QStringLiteral("export A=1"), at);
  tree->addDir("/home/demo/projects", at);
  // /srv is not added by itself; tests list it, so they rely on missing parents being created
  // here.
  tree->addDir("/srv/app", at);
  tree->addFile("/srv/app/config.yml", QStringLiteral("port: 80"), at);
  tree->addDir("/srv/web", at);
  tree->addFile("/srv/readme.md", QStringLiteral("# srv"), at);
  tree->addDir("/empty", at);
  return tree;
}

// The scripted answers of a controller's questions, and what it showed.
class ScriptedFilesUi final : public FilesPaneUi {
 public:
  const AppLocalizations& texts() const override { return ShellWindow::english(); }
  // A title is recorded before an answer is taken, so a question left without a queued name still
  // shows up in asked.
  QCoro::Task<std::optional<QString>> askEntryName(const Text& title, QString) override {
    asked.append(texts().text(title));
    co_return nextName();
  }
  QCoro::Task<std::optional<QString>> askFileName(const Text& title) override {
    asked.append(texts().text(title));
    co_return nextName();
  }
  // Move, permissions and owner questions leave no trace in asked, and their answer stays in force
  // until the test changes it, unlike names, which are used up one by one.
  QCoro::Task<std::optional<QString>> askMoveFolder(int, QSet<QString>, QString) override { co_return moveFolder; }
  QCoro::Task<std::optional<PermissionsChoice>> askPermissions(FileItem) override { co_return permissions; }
  QCoro::Task<std::optional<OwnerChoice>> askOwner(FileItem) override { co_return owner; }
  QCoro::Task<bool> confirm(Words title, std::optional<Words> body, Words) override {
    const AppLocalizations& t = ShellWindow::english();
    // Title and body become one string, "title | body", or the title alone when there is no body;
    // tests compare it literally in English.
    asked.append(title(t) + (body ? " | " + (*body)(t) : QString()));
    // The hook runs after the question is recorded and before confirmAnswer is read, so it can
    // still change the answer.
    if (beforeAnswer) beforeAnswer();
    co_return confirmAnswer;
  }
  QCoro::Task<std::optional<DropChoice>> askDrop(QString destination, QSet<QString> existing,
                                                 QList<DropFileSummary>) override {
    asked.append("drop into " + destination);
    // Stored before the hook runs, so it holds the names known when the dialog opened and not
    // those the hook adds.
    dropExisting = existing;
    if (beforeAnswer) beforeAnswer();
    co_return drop;
  }
  void toast(const QString& message) override { toasts.append(message); }
  void copyText(const QString& text) override { copied = text; }
  void openInEditor(const QString& path, EditorOpening how) override { edited.append({path, how}); }

  // An empty queue answers like a dismissed dialog. A nullopt placed in the queue does the same
  // for one question and lets later names follow.
  std::optional<QString> nextName() {
    if (names.empty()) return std::nullopt;
    std::optional<QString> name = names.front();
    names.pop_front();
    return name;
  }

  std::deque<std::optional<QString>> names;
  std::optional<QString> moveFolder;
  std::optional<PermissionsChoice> permissions;
  std::optional<OwnerChoice> owner;
  bool confirmAnswer = false;
  std::optional<DropChoice> drop;
  // Runs while a question is open, as the user would take their time.
  std::function<void()> beforeAnswer;
  QSet<QString> dropExisting;
  QStringList asked;
  QStringList toasts;
  QString copied;
  QList<std::pair<QString, EditorOpening>> edited;
};

// The application's state, an engine whose file factory hands out `service`, and a window.
class PaneHarness {
 public:
  explicit PaneHarness(std::shared_ptr<FilesService> service, QSize size = {520, 640}) : service_(service) {
    // The session argument is ignored: whichever session asks gets the same service.
    state.container->read(engineProvider)->sftpFactory = [service](TerminalSession&) { return service; };
    window = std::make_unique<ShellWindow>(*state.container, size);
  }
  FilesPane* mount() {
    // The callback just counts, and it captures this, so the harness has to stay in place while
    // the pane lives.
    pane = window->put(new FilesPane(session, [this] { ++closed; }));
    return pane;
  }
  // Waits until the pane shows a listing (or an error).
  bool listed() {
    // An error ends the wait as well as a listing, so a test that needs entries must still check
    // for them.
    return waitUntil([&] {
      return pane->controller() && (pane->controller()->current().entries || pane->controller()->current().error);
    });
  }
  template <class W = QWidget>
  W* find(const QString& name) const {
    return window->findChild<W*>(name);
  }

  // Declared before window: members are destroyed in reverse order, so the window goes while the
  // container it was built on still exists.
  ShellState state;
  std::shared_ptr<FakeSessionOf<TerminalSession>> session =
      std::make_shared<FakeSessionOf<TerminalSession>>("s1", std::nullopt, "root@10.0.0.5");
  std::unique_ptr<ShellWindow> window;
  // Null until mount(); listed() and PaneDriver go through it.
  FilesPane* pane = nullptr;
  int closed = 0;

 private:
  std::shared_ptr<FilesService> service_;
};

// The texts a widget shows, in order.
inline QStringList textsIn(const QWidget* root) {
  QStringList texts;
  if (!root) return texts;
  for (const VoText* text : root->findChildren<VoText*>()) {
    // Visibility is judged relative to root, so hidden texts are left out even if root itself is
    // not on screen.
    if (text->isVisibleTo(root)) texts.append(text->text());
  }
  return texts;
}

// What a person does in the pane of a harness.
class PaneDriver {
 public:
  explicit PaneDriver(PaneHarness& harness) : h_(harness) {}

  FilesPaneController& controller() { return *h_.pane->controller(); }
  FilesList* list() { return h_.pane->list(); }
  void goTo(const QString& path) {
    runTask(controller().go(path));
    QCoreApplication::processEvents();
  }
  void click(QWidget* widget) {
    // A failed ASSERT leaves this helper but not the calling test, and it compiles only in
    // functions returning void.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  void click(const QString& name) { click(h_.find(name)); }
  QPoint rowCenter(const QString& path) {
    const QRect rect = list()->rowRect(path);
    EXPECT_FALSE(rect.isEmpty()) << path.toStdString();
    // Mouse events go to the viewport, so the point is mapped from the list's coordinates to the
    // viewport's.
    return list()->viewport()->mapFrom(list(), rect.center());
  }
  // Opens a row's menu with a secondary click and picks the item with `id`.
  void menu(const QString& path, const QString& id) {
    QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, rowCenter(path));
    QCoreApplication::processEvents();
    ASSERT_NE(route(), nullptr);
    auto* panel = route()->findChild<VoMenuPanel*>();
    ASSERT_NE(panel, nullptr);
    FileItem clicked;
    for (const FileItem& e : *controller().current().entries) {
      if (e.path == path) clicked = e;
    }
    // The id is turned into a row number through the controller's own id list, where separators
    // take a place too. For a lone file the list starts edit, edit_with_folder, download,
    // separator, rename, so "rename" is row 4.
    const auto ids = controller().entryMenuIds(clicked);
    const qsizetype index = ids.indexOf(std::optional<QString>(id));
    ASSERT_GE(index, 0) << id.toStdString();
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(int(index)).center());
    QCoreApplication::processEvents();
  }
  QString toast() { return h_.window->toast(); }
  VoModalRoute* route() { return h_.window->route(); }
  void typeInto(const QString& name, const QString& text) {
    auto* field = h_.find<VoTextField>(name);
    ASSERT_NE(field, nullptr) << name.toStdString();
    auto* line = qobject_cast<QLineEdit*>(field->editor());
    line->setFocus();
    // Selecting all and pressing Backspace clears the old text first; otherwise the typed text
    // would be added to it.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    QCoreApplication::processEvents();
  }
  // Answers the open confirmation; gives its texts.
  QString confirm(bool yes) {
    VoModalRoute* open = route();
    if (!open) return "no question";
    // Read before the click, because answering may close the route and take its texts with it.
    const QStringList texts = textsIn(open);
    QTest::mouseClick(open->findChild<QWidget*>(yes ? "confirm-ok" : "confirm-cancel"), Qt::LeftButton);
    QCoreApplication::processEvents();
    return texts.join(" | ");
  }

 private:
  PaneHarness& h_;
};

}  // namespace quorindal::test
