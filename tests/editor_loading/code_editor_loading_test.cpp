// A program that links the App library alone (as the quorindal program does) starts without
// QScintilla and QtPrintSupport; the first editor tab loads them with the code editor's library,
// and a library that cannot be loaded says why where the editor and the SQL console would be,
// while the tab keeps its text.

#include "db/db_client_factory.h"
#include "db/db_session.h"
#include "support/loaded_libraries.h"
#include "ui/app/editor_providers.h"
#include "ui/screens/data/data_views.h"
#include "ui/screens/editor/code_editor_library.h"
#include "ui/screens/editor/editor_session_view.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_text.h"
#include "vault/db_connection_item.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Collects what a user could read inside the widget. isVisible() is true only when every ancestor
// is shown as well, so the widget must already be in a shown window; otherwise the list comes back
// empty.
QStringList shownTexts(QWidget* widget) {
  QStringList shown;
  for (VoText* text : widget->findChildren<VoText*>()) {
    if (text->isVisible()) shown << text->text();
  }
  return shown;
}

// The SQL console of a connection that was never opened: its view needs no server.
struct ConsoleContext {
  // Must stay declared before context, which is initialised from it: members are built in
  // declaration order.
  DbSession session{std::make_shared<DbConnectionItem>(QStringLiteral("c1"), Timestamp()),
                    DbSessionDeps{.clients = dbClientFactory(Clock::system())}};
  DataViewContext context{session, std::make_shared<DbConnectionItem>(QStringLiteral("c1"), Timestamp())};
};

TEST(CodeEditorLoading, QScintillaLoadsWithTheFirstEditorTabAndServesTheEditorAndTheConsole) {
  // The checks below that nothing is loaded yet hold only if no earlier test in this process has
  // opened an editor tab.
  if (libraryLoaded("libquorindal-editor.so")) GTEST_SKIP() << "an earlier test of this process loaded the editor";
  ShellState state;
  ShellWindow window{*state.container, {1000, 700}};
  auto* view = window.put(new EditorSessionView(std::nullopt, &window));
  EXPECT_FALSE(libraryLoaded("libqscintilla2_qt6.so.15"));
  EXPECT_FALSE(libraryLoaded("libQt6PrintSupport.so.6"));

  // Making the draft is what loads the library. The three checks that follow come before the event
  // loop runs, so loading happens within this call and not when the editor is painted.
  const EditorTabPtr tab = state.container->read(editorWorkspacesProvider)->drafts()->newDraft("a.txt");
  EXPECT_TRUE(libraryLoaded("libquorindal-editor.so"));
  EXPECT_TRUE(libraryLoaded("libqscintilla2_qt6.so.15"));
  EXPECT_TRUE(libraryLoaded("libQt6PrintSupport.so.6"));
  EXPECT_EQ(dynamic_cast<PlainEditingController*>(tab->controller()), nullptr);
  QCoreApplication::processEvents();
  ASSERT_NE(view->screen(), nullptr);
  auto* body = window.findChild<QWidget*>("editor-body-a.txt");
  ASSERT_NE(body, nullptr);
  // inherits() compares class names through the meta-object, so the test names no QScintilla type
  // and needs no link to it, which would load the library at program start.
  EXPECT_TRUE(body->inherits("QsciScintilla"));
  EXPECT_TRUE(body->isVisible());
  tab->controller()->replaceText("x = 1\n");
  EXPECT_TRUE(tab->dirty());

  ConsoleContext console;
  QWidget* made = makeDataView(DataView::query, console.context, &window);
  EXPECT_TRUE(made->inherits("quorindal::SqlConsole")) << made->metaObject()->className();
  EXPECT_EQ(made->objectName(), "data-sql-c1");
}

TEST(CodeEditorLoading, ALibraryThatCannotBeLoadedSaysWhyAndTheTabKeepsItsText) {
  QTemporaryDir dir;
  const QString notALibrary = writeNotALibrary(QDir(dir.path()), "libquorindal-editor.so");

  // Three ways to fail: no file at the path, a file that is not a library, and a real binary, the
  // one holding codeEditorUnavailable, that loads but lacks the entry looked for. For the second,
  // the reason must contain the file's path.
  const struct {
    QString path, says;
  } cases[] = {
      {dir.filePath("missing/libquorindal-editor.so"), "cannot open shared object file"},
      {notALibrary, notALibrary},
      {libraryPathOf(reinterpret_cast<const void*>(&codeEditorUnavailable)), "has no entry"},
  };
  for (const auto& c : cases) {
    CodeEditorLibrary library(c.path);
    EXPECT_EQ(library.entries(), nullptr) << c.path.toStdString();
    EXPECT_TRUE(library.failure().contains(c.says)) << library.failure().toStdString();
    // A controller is still made when entries() is null, and it carries the text and indent size
    // it was given.
    const std::unique_ptr<EditingController> controller = library.newEditingController("kept\ntext", 4);
    EXPECT_EQ(controller->text(), "kept\ntext");
    EXPECT_EQ(controller->indentSize(), 4);
  }
}

TEST(CodeEditorLoading, WithoutTheLibraryTheEditorAndTheConsoleShowTheLoadersReason) {
  const QString missing = QStringLiteral("/nonexistent/libquorindal-editor.so");
  // The override gives this container a library object with a path of its own, so the failure
  // shows even if an earlier test loaded the real library.
  ShellState state{
      nullptr,
      {ProviderContainer::overrideWithValue(codeEditorLibraryProvider, std::make_shared<CodeEditorLibrary>(missing))}};
  ShellWindow window{*state.container, {1000, 700}};
  auto* view = window.put(new EditorSessionView(std::nullopt, &window));
  const EditorTabPtr tab = state.container->read(editorWorkspacesProvider)->drafts()->newDraft("a.txt");
  tab->controller()->replaceText("kept");
  QCoreApplication::processEvents();

  EXPECT_EQ(view->screen(), nullptr);
  EXPECT_EQ(tab->controller()->text(), "kept");
  ConsoleContext console;
  QWidget* made = makeDataView(DataView::query, console.context, &window);
  // The console's notice has to be put in the window first, because shownTexts counts visible
  // texts only.
  window.put(made);
  // The editor's notice and the console's are held to the same form: two texts, a fixed title and
  // then a reason that begins with the path tried.
  for (QWidget* notice : {window.findChild<QWidget*>("code-editor-unavailable"), made}) {
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    const QStringList shown = shownTexts(notice);
    ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_EQ(shown[0], "The code editor cannot be loaded");
    EXPECT_TRUE(shown[1].startsWith(missing)) << shown[1].toStdString();
  }
}

}  // namespace
}  // namespace quorindal::test
