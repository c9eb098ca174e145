// The snippets and forwards sections on the whole road: the real engine, the screen in a
// window, the test sshd.
#include "parc_engine_fixture.h"
#include "ui/screens/parc/forwards/forward_editor.h"
#include "ui/screens/parc/forwards/forwards_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/parc/parc_toolbar.h"
#include "ui/screens/parc/snippets/snippet_editor.h"
#include "ui/screens/parc/snippets/snippets_section.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text_field.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// A port nobody listens on now.
quint16 freePort() {
  // Port 0 lets the system pick a free one. The probe is closed when it goes out of scope, after
  // the number has been read, and so the port can be bound again by the caller.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

TEST_F(ParcSectionsEngineTest, ASnippetWrittenHereRunsInTheOpenSession) {
  const TerminalSessionPtr session = openSession();
  // Shows the session first and then the snippets, so that Run has to bring the workspace back to
  // the session; this is checked after the click.
  nav().openSession(session->id());
  nav().openParc(ParcSection::snippets);
  auto* screen = window->put(new ParcScreen(WidthClass::wide));
  auto* section = qobject_cast<SnippetsSection*>(screen->sectionView());
  ASSERT_NE(section, nullptr);

  QTest::mouseClick(section->toolbar()->findChild<VoButton*>("snippets-new"), Qt::LeftButton);
  auto* editor = qobject_cast<SnippetEditor*>(screen->inlineView());
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->nameField()->editor(), "Answer");
  // The shell on the server has to work out 6*7, so "ran-42" in the file proves that the script
  // ran there and was not just copied. It is appended, so a second run would add a line and break
  // the exact comparison.
  QTest::keyClicks(editor->scriptField()->editor(), "echo \"ran-$((6*7))\" >> ~/snippet.out");
  QTest::mouseClick(editor->findChild<VoButton*>("editor-save"), Qt::LeftButton);
  // The run button shows once the snippet is saved, which happens some time after the click.
  ASSERT_TRUE(waitUntil([&] { return editor->runButton()->isVisible(); }));

  QTest::mouseClick(editor->runButton(), Qt::LeftButton);
  EXPECT_EQ(nav().current().target, WorkspaceTarget(SessionTarget{session->id()}));
  EXPECT_TRUE(waitUntil([&] { return sshd.readHomeFile("snippet.out") == "ran-42\n"; }, 20s))
      << sshd.readHomeFile("snippet.out").toStdString();
}

// Saves a forward before any session is open, then connects and sends bytes from a local client to
// a local server through the tunnel.
TEST_F(ParcSectionsEngineTest, AForwardSavedHereOpensWithTheHostsNextSession) {
  // Plays the service behind the tunnel, on a port the system picks. It listens for the whole
  // test, so the forward finds it whenever it opens.
  QTcpServer destination;
  ASSERT_TRUE(destination.listen(QHostAddress::LocalHost, 0));
  const quint16 bindPort = freePort();
  nav().openParc(ParcSection::forwards);
  auto* screen = window->put(new ParcScreen(WidthClass::wide));
  auto* section = qobject_cast<ForwardsSection*>(screen->sectionView());
  ASSERT_NE(section, nullptr);

  QTest::mouseClick(section->toolbar()->findChild<VoButton*>("forwards-new"), Qt::LeftButton);
  auto* editor = qobject_cast<ForwardEditor*>(screen->inlineView());
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor->field("label")->editor(), "Loopback service");
  QTest::mouseClick(editor->hostSelect(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  auto* menu = window->route()->findChild<VoMenuPanel*>("menu-panel");
  ASSERT_NE(menu, nullptr);
  // The fixture stored a single host, so row 0 of the menu is that one.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(0).center());
  ASSERT_TRUE(waitUntil([&] { return editor->hostSelect()->displayText() == "loopback  127.0.0.1"; }))
      << editor->hostSelect()->displayText().toStdString();
  QTest::keyClicks(editor->field("bindPort")->editor(), QString::number(bindPort));
  QTest::keyClicks(editor->field("destPort")->editor(), QString::number(destination.serverPort()));
  QTest::mouseClick(editor->findChild<VoButton*>("editor-save"), Qt::LeftButton);
  // The forward must be in the vault before the session is opened, because it is the connecting
  // session that opens it.
  ASSERT_TRUE(waitUntil([&] { return engine->vault().allOf<PortForwardItem>().size() == 1; }));

  const TerminalSessionPtr session = openSession();
  QTcpSocket client;
  // The forward opens just after the session connects.
  ASSERT_TRUE(waitUntil(
      [&] {
        // Each round of the wait is one attempt. A failed socket is reset with abort before it
        // connects again, and each attempt gets 200 milliseconds within the 20 seconds in all.
        if (client.state() == QAbstractSocket::ConnectedState) return true;
        client.abort();
        client.connectToHost(QHostAddress::LocalHost, bindPort);
        return client.waitForConnected(200);
      },
      20s));
  client.write("through the tunnel");
  // A connected client shows only that the bind port answers. The connection arriving here shows
  // that the far side of the tunnel was opened as well.
  ASSERT_TRUE(waitUntil([&] { return destination.hasPendingConnections(); }, 20s));
  QTcpSocket* accepted = destination.nextPendingConnection();
  // The text is 18 bytes long and may arrive in pieces, so nothing is read before all of it is
  // there.
  ASSERT_TRUE(waitUntil([&] { return accepted->bytesAvailable() >= 18; }, 20s));
  EXPECT_EQ(accepted->readAll(), "through the tunnel");
}

}  // namespace
}  // namespace quorindal::test
