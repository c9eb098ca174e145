/*
 * Drives the command palette as a dialog: text is typed into its field, keys and clicks land on
 * its widgets, and the outcome is read from the controller's rows, the navigation or the recorded
 * calls. Most tests run on a fixture with fake state and a window; the last boots a real engine
 * and connects to a test SSH server. Typing works out the rows again and puts the selection back
 * on the first, so a test types before it moves the selection or presses Enter. The dialog closes
 * asynchronously, so its absence is waited for.
 */
#include "ui/shell/palette_controller.h"

#include "engine/engine.h"
#include "shell_window.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/test_ssh_server.h"
#include "ui/app/app_boot.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/session/terminal/terminal_search.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Types into the palette as a person would.
void type(PaletteDialog* palette, const QString& text) {
  auto* editor = qobject_cast<QLineEdit*>(palette->field()->editor());
  // Selecting everything first makes the new text replace the previous query, so one palette can
  // serve a whole table of queries.
  editor->selectAll();
  QTest::keyClicks(editor, text);
}

// Clicks row `index` where a person's click lands: on the widget under the row's centre.
void tapRow(PaletteDialog* palette, int index) {
  const QPoint point = palette->rowRect(index).center();
  QWidget* under = palette->childAt(point);
  // A fatal assertion leaves only this helper; the calling test goes on and reports its own
  // failures as well.
  ASSERT_NE(under, nullptr);
  // mouseClick takes a position in the target's own coordinates, hence the mapping from the
  // palette's.
  QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(palette, point));
}

QStringList shownTitles(const PaletteDialog* palette) {
  QStringList result;
  for (const PaletteCommand& command : palette->controller().commands()) result << command.title;
  return result;
}

class CommandPaletteTest : public ::testing::Test {
 protected:
  CommandPaletteTest() : window(*state.container, {1280, 800}) { anchor = window.put(new QWidget); }
  // Null when no palette is showing in the window. It is looked up from the window rather than
  // returned by the call that shows it, so the same lookup tells later whether it has closed.
  PaletteDialog* open() {
    showCommandPalette(anchor);
    return openPalette(&window);
  }
  ShellState state;
  ShellWindow window;
  QWidget* anchor;
};

TEST_F(CommandPaletteTest, ATypedEndpointIsTheFirstRowAndBadPortsGiveNone) {
  PaletteDialog* palette = open();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), palette->field()->editor()) << "the field has the focus";
  // Port 22 is the default and is dropped from the title. 0 and 70000 lie outside 1 to 65535, so
  // no direct row is offered.
  const struct {
    QString query;
    std::optional<QString> first;
  } cases[] = {
      {"root@10.0.0.5:2222", "Direct connection to root@10.0.0.5:2222"},
      {"root@10.0.0.5:22", "Direct connection to root@10.0.0.5"},
      {"root@10.0.0.5:0", std::nullopt},
      {"root@10.0.0.5:70000", std::nullopt},
  };
  for (const auto& c : cases) {
    type(palette, c.query);
    const QList<PaletteCommand>& commands = palette->controller().commands();
    // A refused port may still leave other rows, so the kind of the first row is checked and not
    // whether the list is empty.
    const bool direct = !commands.isEmpty() && commands.first().kind == PaletteKind::direct;
    EXPECT_EQ(direct ? std::optional(commands.first().title) : std::nullopt, c.first) << c.query.toStdString();
  }
}

TEST_F(CommandPaletteTest, AnOpenPaletteTakesAnotherLanguageKeepingTheQueryAndTheSelection) {
  PaletteDialog* palette = open();
  ASSERT_NE(palette, nullptr);
  type(palette, "root@10.0.0.5:2222");
  ASSERT_EQ(shownTitles(palette).value(0), "Direct connection to root@10.0.0.5:2222");
  const int rows = int(shownTitles(palette).size());
  palette->controller().move(+1);
  // Read back rather than assumed: a move stops at the last row, so how far it went depends on the
  // number of rows.
  const int selected = palette->controller().selected();
  static const AppLocalizationsFr french;
  LocalizationScope::install(&window, french);
  // The same dialog must survive the change of language; a reopened one would have lost the query,
  // the selection and the focus.
  EXPECT_EQ(openPalette(&window), palette);
  EXPECT_EQ(shownTitles(palette).value(0), QString::fromUtf8("Connexion directe à root@10.0.0.5:2222"));
  EXPECT_EQ(shownTitles(palette).size(), rows);
  EXPECT_EQ(palette->controller().selected(), selected);
  EXPECT_EQ(palette->field()->text(), "root@10.0.0.5:2222");
  EXPECT_EQ(QApplication::focusWidget(), palette->field()->editor());
  EXPECT_EQ(palette->field()->hintView()->text(),
            QString::fromUtf8("Chercher un hôte, user@hôte:port, snippet, thème"));
}

TEST_F(CommandPaletteTest, TwoLettersFindTerminalTextAndEnterJumpsToIt) {
  auto s1 = state.open("s1", std::nullopt, "alpha");
  state.open("s2", std::nullopt, "beta");
  s1->print({"uptime: load average 0.42", "done"});
  // The text is in s1, so s2 is made current: Enter then has to switch sessions for the check on
  // shown() to pass.
  state.nav().openSession("s2");
  PaletteDialog* palette = open();
  // One letter does not search terminal text, although the line does contain an "l".
  type(palette, "l");
  EXPECT_FALSE(shownTitles(palette).contains("uptime: load average 0.42"));
  type(palette, "lo");
  const int row = int(shownTitles(palette).indexOf("uptime: load average 0.42"));
  ASSERT_GE(row, 0);
  // move() is relative. Typing has put the selection on row 0, so moving by the row's index lands
  // on it.
  palette->controller().move(row);
  QTest::keyClick(palette->field()->editor(), Qt::Key_Return);
  EXPECT_EQ(state.shown(), QString("s1"));
  const std::optional<TerminalJump> jump = state.container->read(terminalJumpProvider)->value();
  ASSERT_TRUE(jump);
  EXPECT_EQ(jump->sessionId, "s1");
  EXPECT_EQ(jump->line, 0);
  // "uptime: " takes columns 0 to 7, so "lo" of "load" starts at 8. Columns and lines both count
  // from 0, and the text is on the first line printed.
  EXPECT_EQ(jump->startColumn, 8) << "where \"lo\" begins";
  EXPECT_TRUE(waitUntil([&] { return openPalette(&window) == nullptr; }));
}

TEST_F(CommandPaletteTest, ASnippetWithoutACurrentSessionCannotRunAndEnterKeepsThePaletteOpen) {
  runTask(state.vault().upsert(std::make_shared<const SnippetItem>(
      "sn", Timestamp(), SnippetItem::Fields{.label = "Restart nginx", .script = "systemctl restart nginx"})));
  PaletteDialog* palette = open();
  type(palette, "nginx");
  ASSERT_EQ(shownTitles(palette), QStringList({"Restart nginx"}));
  EXPECT_EQ(palette->controller().commands().first().detail, "Open a session on the target host first.");
  // Both ways of running a row are tried, Enter and a click; a row that cannot run must neither
  // act nor close the palette.
  QTest::keyClick(palette->field()->editor(), Qt::Key_Return);
  tapRow(palette, 0);
  EXPECT_EQ(openPalette(&window), palette) << "still open";
}

TEST_F(CommandPaletteTest, ArrowsMoveWithinTheRowsAndTypingResetsTheSelection) {
  for (int i = 0; i < 3; ++i)
    state.addHost(QString("h%1").arg(i), {.label = QString("web-%1").arg(i), .address = "10.0.0.1"});
  PaletteDialog* palette = open();
  QWidget* editor = palette->field()->editor();
  // Five presses on three rows go 0, 1, 2 and stay at 2, without wrapping round to the top. Up
  // then gives 1, and the next typed letter brings it back to 0.
  for (int i = 0; i < 5; ++i) QTest::keyClick(editor, Qt::Key_Down);
  EXPECT_EQ(palette->controller().selected(), 2) << "kept on the last row";
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_EQ(palette->controller().selected(), 1);
  QTest::keyClicks(editor, "w");
  EXPECT_EQ(palette->controller().selected(), 0);
  type(palette, "zzzz");
  EXPECT_TRUE(palette->findChild<QWidget*>("palette-no-result")->isVisible());
  // Down on an empty list has no row to go to; the palette must take it and still close on Escape.
  QTest::keyClick(editor, Qt::Key_Down);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return openPalette(&window) == nullptr; }));
}

TEST_F(CommandPaletteTest, AHostLabelIsShownAsItIs) {
  // A label that looks like markup must reach the row unchanged. The click then shows that the row
  // opens the host by its id.
  state.addHost("h1", {.label = "<b>x</b>", .address = "10.0.0.7"});
  PaletteDialog* palette = open();
  EXPECT_EQ(shownTitles(palette), QStringList({"<b>x</b>"}));
  tapRow(palette, 0);
  EXPECT_TRUE(waitUntil([&] { return state.manager.calls == QStringList({"openHost h1"}); }))
      << state.manager.calls.join(", ").toStdString();
}

// The whole road with the real engine: a typed address opens a session to the test server.
TEST(CommandPaletteWithTheEngineTest, ADirectRowOpensASessionToTheServer) {
  TestSshServer sshd;
  TempSupportDir dir;
  ManualClock clock;
  EnginePlatform platform;
  // The engine gets a bare pointer to the clock, which is declared earlier and so destroyed after
  // the engine.
  platform.clock = &clock;
  platform.keychain = std::make_unique<FakeKeychain>();
  platform.networkMonitor = std::make_unique<FakeNetworkMonitor>();
  // The platform owns the keychain and the network monitor through unique pointers, so it is moved
  // in and must not be used afterwards.
  std::shared_ptr<Engine> engine = runTask(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  runTask(engine->vault().create("correct horse battery staple"));
  AppBoot boot;
  boot.bootWith(std::make_shared<EngineServices>(EngineServices::of(engine)));
  ShellWindow window(*boot.container(), {1280, 800});
  QWidget* anchor = window.put(new QWidget);
  showCommandPalette(anchor);
  PaletteDialog* palette = openPalette(&window);
  ASSERT_NE(palette, nullptr);
  type(palette, sshd.user() + "@127.0.0.1:" + QString::number(sshd.port()));
  QTest::keyClick(palette->field()->editor(), Qt::Key_Return);

  // The session appears some time after Enter, so it is waited for before the first one is taken
  // from the list.
  ASSERT_TRUE(waitUntil([&] { return !engine->sessions().sessions().value().isEmpty(); }));
  const TerminalSessionPtr session = engine->sessions().sessions().value().first();
  EXPECT_EQ(session->endpoint(), sshd.user() + "@127.0.0.1:" + QString::number(sshd.port()));
  EXPECT_EQ(shownSessionId(boot.container()->read(navProvider)->current()), session->id());
  // No host-key prompt exists yet, so the engine refuses the server's new key: proof it reached it.
  ASSERT_TRUE(waitUntil([&] { return session->state() == LinkState::failed; }, 20s));
  EXPECT_EQ(session->link().reason, QString("host_key_rejected"));
}

}  // namespace
}  // namespace quorindal::test
