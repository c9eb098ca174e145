// Files dropped onto a terminal and files sent into one from the touch upload.
#include "ui/screens/session/terminal/terminal_upload.h"
#include "ui/screens/files/files_fixture.h"
#include "ui/screens/session/terminal/terminal_drop_target.h"
#include "ui/widgets/vo_modal_route.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks the two ways from local files to a terminal: a drop, which types quoted paths, and
// importFileToTerminal, which uploads the files and types where they landed. Recording stands over
// either fake terminal and gathers the text sent to it, so the tests compare whole command lines.
// The upload fixture answers the file picker from a list and creates its service only when the
// factory is called. A test sets the session state and the picked files first, then calls
// upload(), which starts the import, clicks a source in the sheet and waits for the end.
template <class Base>
class Recording : public Base {
 public:
  using Base::Base;
  // Text is appended and not passed on to Base, so several sends add up to one line to compare.
  void sendText(const QString& text) override { typed += text; }
  QString typed;
};

TEST(TerminalDropLine, QuotesEachPathForTheShell) {
  // A quote inside a path closes the quoted string, adds an escaped quote and opens the string
  // again. Blank paths are left out, but the spaces around /y belong to its name and stay. A line
  // with at least one path ends in a space, ready for the next word; no path gives an empty line.
  const struct {
    QStringList paths;
    QString line;
  } cases[] = {
      {{"/tmp/it's here"}, "'/tmp/it'\\''s here' "},
      {{"/a", "/b c"}, "'/a' '/b c' "},
      {{"  ", "", "/x"}, "'/x' "},
      {{}, ""},
      {{" /y "}, "' /y ' "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TerminalDropTarget::lineFor(c.paths), c.line) << c.paths.join("|").toStdString();
}

TEST(TerminalDropTargetTest, ALocalTerminalTypesThePathsAndARemoteOneExplains) {
  ShellState state;
  ShellWindow window(*state.container, {600, 400});
  auto local = std::make_shared<Recording<FakeLocalTerminal>>("t1", false);
  auto remote = std::make_shared<Recording<FakeTerminalSession>>("s1", std::nullopt, "host");
  auto* localTarget = window.put(new TerminalDropTarget(local, new QWidget));
  auto* remoteTarget = window.put(new TerminalDropTarget(remote, new QWidget));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/it's")});
  // Both targets get the same drag and both react to the hover; what differs is the hint they show
  // and whether the drop types anything.
  for (TerminalDropTarget* target : {localTarget, remoteTarget}) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(target->hovering());
    EXPECT_EQ(target->hintOpacity(), 1.0);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    EXPECT_FALSE(target->hovering());
  }
  EXPECT_EQ(localTarget->hintOpacity(), 0.0) << "hidden once dropped";
  EXPECT_EQ(local->typed, "'/tmp/a b.txt' '/tmp/it'\\''s' ");
  EXPECT_EQ(remote->typed, "");
  EXPECT_EQ(remoteTarget->findChild<VoText*>("terminal-drop-text")->text(),
            "A local path means nothing on a remote host: send the file from the file manager");
  EXPECT_EQ(localTarget->findChild<VoText*>("terminal-drop-text")->text(),
            "Drop the files: their paths land on the command line");
}

// Answers at once without a dialog and notes each source asked for, so a test can tell which
// button led to which source.
class ScriptedPicker final : public TerminalFilePicker {
 public:
  QCoro::Task<QList<LocalPickedFile>> pick(QWidget*, TerminalUploadSource source) override {
    sources.append(source);
    co_return files;
  }
  QList<LocalPickedFile> files;
  QList<TerminalUploadSource> sources;
};

class TerminalUploadTest : public ::testing::Test {
 protected:
  TerminalUploadTest() {
    state.container->read(engineProvider)->sftpFactory = [this](TerminalSession&) {
      made = serviceOver(tree);
      return made;
    };
    window = std::make_unique<ShellWindow>(*state.container, QSize(420, 700));
  }
  void upload(const QString& source) {
    done = false;
    // The lambda captures nothing on purpose: its closure is gone after this statement, while
    // parameters are kept in the coroutine's own frame for as long as it runs.
    running = [](QWidget* over, std::shared_ptr<TerminalSession> s, bool* finished) -> QCoro::Task<void> {
      QCoro::Task<void> task = importFileToTerminal(over, std::move(s));
      co_await std::move(task);
      *finished = true;
    }(window.get(), session, &done);
    QCoreApplication::processEvents();
    // An empty source is for an import that should open no sheet; the caller then waits for the
    // end itself.
    if (source.isEmpty()) return;
    ASSERT_NE(window->route(), nullptr);
    QTest::mouseClick(window->route()->findChild<QWidget*>(source), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done; }));
  }
  // Creates the folders on the way, so two picks can share a name and still be different files,
  // such as one/a.txt and two/a.txt. The file closes on return, with its bytes written.
  QString local(const QString& relative, const QByteArray& bytes) {
    const QString path = desktop.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Declared before the state, whose initializer puts this picker into the provider container.
  std::shared_ptr<ScriptedPicker> picker = std::make_shared<ScriptedPicker>();
  ShellState state{nullptr,
                   {ProviderContainer::overrideWithValue(terminalFilePickerProvider,
                                                         std::static_pointer_cast<TerminalFilePicker>(picker))}};
  std::shared_ptr<MemorySftpBrowser> tree = memoryTree();
  // Stays null until the factory runs, which shows whether an import got as far as asking for a
  // service.
  std::shared_ptr<EngineSftpBrowser> made;
  // Declared after the state, so the window is destroyed before the container it was built on.
  std::unique_ptr<ShellWindow> window;
  std::shared_ptr<Recording<FakeTerminalSession>> session =
      std::make_shared<Recording<FakeTerminalSession>>("s1", std::nullopt, "host");
  QTemporaryDir desktop;
  bool done = false;
  std::optional<QCoro::Task<void>> running;
};

TEST_F(TerminalUploadTest, ANotConnectedSessionOnlyAsksToConnect) {
  session->setState(LinkState::reconnecting);
  upload(QString());
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(window->toast(), "Connect the session before sending a file");
  EXPECT_EQ(window->route(), nullptr) << "no source sheet";
  EXPECT_EQ(made, nullptr);
}

// Every file gets a name of its own: nothing in the home, nor an earlier pick, is overwritten;
// a failed one is neither typed nor counted.
TEST_F(TerminalUploadTest, EachFileLandsUnderAFreeNameAndOnlySentOnesAreTyped) {
  session->setState(LinkState::connected);
  // The path of gone.txt is never written, so that pick has nothing to read.
  picker->files = {{"a.txt", local("one/a.txt", "first")},
                   {"a.txt", local("two/a.txt", "second")},
                   {"gone.txt", desktop.filePath("gone.txt")},
                   {"notes.txt", local("notes.txt", "mine")}};
  upload("upload-photos");
  EXPECT_EQ(picker->sources, QList<TerminalUploadSource>({TerminalUploadSource::photos}));
  // The first a.txt is free, the second meets the one just sent, and notes.txt meets the host's
  // own file. With gone.txt failed, three of the four picks are typed and counted.
  EXPECT_EQ(session->typed, "'/home/demo/a.txt' '/home/demo/a (copie).txt' '/home/demo/notes (copie).txt' ");
  EXPECT_EQ(window->toast(), "3 files sent to the home directory");
  EXPECT_EQ(contentOf(*tree, "/home/demo/a.txt"), "first");
  EXPECT_EQ(contentOf(*tree, "/home/demo/a (copie).txt"), "second");
  EXPECT_EQ(contentOf(*tree, "/home/demo/notes.txt"), "hello") << "the host's file is kept";
  EXPECT_EQ(contentOf(*tree, "/home/demo/notes (copie).txt"), "mine");
  EXPECT_FALSE(runTask(tree->stat("/home/demo/gone.txt", false)).has_value()) << "no empty leftover";
  ASSERT_NE(made, nullptr);
  // The failed pick keeps its row as well, hence 4 here against 3 in the toast.
  EXPECT_EQ(made->transfers().value().size(), 4) << "one row per file";
}

// The mark goes before the extension and is numbered from 2 once the plain one is taken. The
// leading dot of .env starts no extension, so there the mark goes at the end.
TEST(TerminalUploadName, FollowsTheEnginesRule) {
  EXPECT_EQ(terminalUploadName("a.txt", {}), "a.txt");
  EXPECT_EQ(terminalUploadName("a.txt", {"a.txt"}), "a (copie).txt");
  EXPECT_EQ(terminalUploadName("a.txt", {"a.txt", "a (copie).txt"}), "a (copie 2).txt");
  EXPECT_EQ(terminalUploadName(".env", {".env"}), ".env (copie)");
}

}  // namespace
}  // namespace quorindal::test
