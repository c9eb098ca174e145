// The keychain's whole road against the test sshd: a key generated in the
// sheet, installed on the host through an open session of the real engine,
// once, and found there the second time.
#include "parc_window.h"
#include "support/engine_fixture.h"
#include "ui/screens/parc/keychain/install_key_sheet.h"
#include "ui/screens/parc/keychain/key_inspector.h"
#include "ui/screens/parc/keychain/keychain_section.h"
#include "ui/screens/parc/known_hosts/known_host_inspector.h"
#include "ui/screens/parc/known_hosts/known_hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/shell/width_class.h"
#include "ui/widgets/vo_dense_list.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_select.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives the keychain through the window against a test sshd: a key made in the sheet is installed
// through an open session, a second installation leaves the file as it was, and the host's pin is
// then forgotten. Results are read in three places: the widgets, the files in the server's home
// and the engine's vault. The steps build on one another, since the install button is pressed
// while the inspector opened by generation is showing, and the pin forgotten at the end is the one
// set before connecting.
class KeyInstallSshd : public EngineWindowTest<ParcWindow> {
 protected:
  // A session to the test sshd whose host key is already pinned.
  TerminalSessionPtr openSession() {
    // Pinning has to come before connecting. This pin is also the single row that the test later
    // expects among the known hosts.
    trustServerKey();
    return openConnected(addServerHost());
  }
};

TEST_F(KeyInstallSshd, AKeyMadeInTheKeychainIsAppendedOnceAndItsHostPinCanBeForgotten) {
  const TerminalSessionPtr session = openSession();
  ASSERT_EQ(session->state(), LinkState::connected);
  auto* screen = window->put(new ParcScreen(WidthClass::wide));
  boot.container()->read(navProvider)->openParc(ParcSection::keychain);
  // The section is opened through the navigation provider, not by a call on the screen, so pending
  // events are run before the screen is asked for its view.
  QCoreApplication::processEvents();
  ASSERT_NE(qobject_cast<KeychainSection*>(screen->sectionView()), nullptr);

  window->click("keychain-new-key");
  ASSERT_TRUE(waitUntil([&] { return window->find("generate-name") != nullptr; }));
  window->type("generate-name", "deploy");
  window->click("generate-run");
  // The new key's inspector appearing is the signal that generation has finished. This wait and
  // the two for the installation results get 30 seconds; the others keep the default.
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<KeyInspector*>(screen->inlineView()) != nullptr; }, 30s));
  auto* inspector = qobject_cast<KeyInspector*>(screen->inlineView());
  const SshKeyItemPtr key = inspector->key();
  ASSERT_TRUE(key->fingerprintSha256().startsWith("SHA256:"));
  EXPECT_EQ(inspector->findChild<VoKeyValue*>("key-fingerprint")->valueText(), key->fingerprintSha256());
  window->shoot("keychain-screen");

  window->click("key-install");
  ASSERT_TRUE(waitUntil([&] { return window->find("install-key-sheet") != nullptr; }));
  auto* sheet = window->find<InstallKeySheet>("install-key-sheet");
  // Nothing has been chosen in the sheet yet: the open session is already selected when it
  // appears.
  EXPECT_EQ(sheet->sessionChoice()->displayText(), session->title() + "  " + session->endpoint());

  window->click("install-run");
  ASSERT_TRUE(waitUntil([&] { return !sheet->resultText().isEmpty(); }, 30s));
  EXPECT_EQ(sheet->resultText(), "Public key installed on " + session->title());
  EXPECT_EQ(sheet->firstButton()->label(), "Close");
  EXPECT_FALSE(sheet->runButton()->isVisible());
  window->shoot("install-key-installed");

  // Reads the file from the server again on each call and counts whole lines equal to the trimmed
  // public key, so a key run together with another line would not count.
  const auto linesWithKey = [&] {
    const QString keys = QString::fromUtf8(sshd.readHomeFile(".ssh/authorized_keys"));
    return keys.split('\n').count(key->publicKey().trimmed());
  };
  EXPECT_EQ(linesWithKey(), 1);
  // With its usual StrictModes check, OpenSSH ignores an authorized_keys file that group or others
  // can write, so the modes matter as much as the content.
  EXPECT_EQ(sshd.homeFileMode(".ssh"), 0700);
  EXPECT_EQ(sshd.homeFileMode(".ssh/authorized_keys"), 0600);

  window->click("install-close");
  ASSERT_TRUE(waitUntil([&] { return window->find("install-key-sheet") == nullptr; }));
  window->click("key-install");
  ASSERT_TRUE(waitUntil([&] { return window->find("install-key-sheet") != nullptr; }));
  // The first sheet has left the window, so the pointer is looked up again; through the old one
  // the wait could at best see the first run's result.
  sheet = window->find<InstallKeySheet>("install-key-sheet");
  window->click("install-run");
  ASSERT_TRUE(waitUntil([&] { return !sheet->resultText().isEmpty(); }, 30s));
  EXPECT_TRUE(sheet->resultText().startsWith("Key already present on " + session->title()))
      << sheet->resultText().toStdString();
  EXPECT_EQ(linesWithKey(), 1);
  window->click("install-close");
  ASSERT_TRUE(waitUntil([&] { return window->find("install-key-sheet") == nullptr; }));

  // The host's pin is listed, and forgetting it removes it from the vault.
  boot.container()->read(navProvider)->openParc(ParcSection::knownHosts);
  QCoreApplication::processEvents();
  auto* pins = qobject_cast<KnownHostsSection*>(screen->sectionView());
  ASSERT_NE(pins, nullptr);
  const QString endpoint = sshd.host() + ":" + QString::number(sshd.port());
  const QList<KnownHostRow> rows = pins->controller()->rows();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().endpoint, endpoint);
  EXPECT_EQ(rows.first().hostLabel, "loopback");
  auto* list = pins->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->entryRect(0).center());
  ASSERT_TRUE(waitUntil([&] { return qobject_cast<KnownHostInspector*>(screen->inlineView()) != nullptr; }));
  window->click("known-host-forget");
  window->click("confirm-ok");
  // Forgetting finishes after the click returns, so the vault is polled first, and the closing of
  // the inspector is then waited for separately.
  ASSERT_TRUE(waitUntil([&] { return engine->vault().allOf<KnownHostItem>().isEmpty(); }));
  EXPECT_TRUE(waitUntil([&] { return screen->inlineView() == nullptr; }));
  EXPECT_EQ(pins->shownView()->objectName(), "known-hosts-empty");
}

}  // namespace
}  // namespace quorindal::test
