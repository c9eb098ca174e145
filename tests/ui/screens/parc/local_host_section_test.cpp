// The editor of the host that stands for this computer: what Quorindal keeps of it and whether
// its terminals are shared, with the full-size action; other hosts' editors show none of it.
#include "ui/screens/parc/hosts/local_host_section.h"
#include "ui/screens/links/local_share_fixture.h"
#include "ui/screens/links/local_share_status.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Opens host editors in the full screen and checks that the sharing controls appear only for this
// computer's host. The two hosts are stored in the constructor, and the window is built at the
// first opening, so a test can set the share state before any widget exists. Later changes go
// through the shared info value, and the open editor must follow them without being reopened.
class LocalHostSectionTest : public ::testing::Test {
 protected:
  LocalHostSectionTest() {
    share.state.addHost("h-here", {.label = "atelier", .address = "192.168.1.10"});
    share.state.addHost("web", {.label = "web", .address = "10.0.0.5"});
  }
  LocalHostSection* openEditorOf(const QString& hostId) {
    // Built once per test; later calls open another editor in the same window.
    if (!window) {
      window = std::make_unique<ShellWindow>(*share.state.container, QSize(1280, 800));
      auto* screen = window->put(new ParcScreen(WidthClass::wide));
      QCoreApplication::processEvents();
      section = qobject_cast<HostsSection*>(screen->sectionView());
    }
    section->openEditor(share.state.vault().byId<HostItem>(hostId));
    QCoreApplication::processEvents();
    for (auto* found : window->findChildren<LocalHostSection*>()) {
      // An editor opened earlier may leave a hidden section in the widget tree, so only a visible
      // one counts. Null means that the host's editor shows none.
      if (found->isVisible()) return found;
    }
    return nullptr;
  }

  // Declared before the window so that it is destroyed after it: the window is built on this
  // state's container.
  ShareState share;
  std::unique_ptr<ShellWindow> window;
  HostsSection* section = nullptr;
};

TEST_F(LocalHostSectionTest, ThisComputersHostShowsItsSharingAndOnlyIt) {
  share.share.setState(LocalShareState::notShared);
  EXPECT_EQ(openEditorOf("web"), nullptr);
  LocalHostSection* local = openEditorOf("h-here");
  ASSERT_NE(local, nullptr);
  const QStringList texts = [&] {
    QStringList all;
    for (auto* text : local->findChildren<VoText*>()) all << text->text();
    return all;
  }();
  EXPECT_TRUE(
      texts.contains("Host managed by Quorindal: this device. Addresses are refreshed at every launch; label, "
                     "group and keys stay yours."));
  EXPECT_TRUE(texts.contains("Your other devices cannot resume this terminal yet."));
  auto* action = local->findChild<VoButton*>("local-share-action");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->label(), "Authorize my devices…");
  EXPECT_EQ(action->variant(), VoButtonVariant::secondary);
  // From the name, Tab reaches the action next, as the section stands right under it.
  QLineEdit* name = nullptr;
  for (auto* field : window->findChildren<QWidget*>("host-name")) {
    if (field->isVisible()) name = field->findChild<QLineEdit*>();
  }
  ASSERT_NE(name, nullptr);
  window->activateWindow();
  // A widget has focus only while its window is active, so without the activation the wait for the
  // name field could time out.
  QApplication::setActiveWindow(window.get());
  name->setFocus();
  ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }, 2s));
  QTest::keyClick(name, Qt::Key_Tab);
  EXPECT_TRUE(waitUntil([&] { return action->hasFocus(); })) << QApplication::focusWidget()->objectName().toStdString();

  // No multiplexer on this computer: its terminals stay local, nothing to authorize.
  LocalShareInfo info = share.share.infoValue.value();
  // The info is a copy, so changing it has no effect until it is set on the shared value.
  info.multiplexer = ActivePersistence::none;
  share.share.infoValue.set(info);
  EXPECT_EQ(local->status()->look().action, LocalShareAction::none);
  EXPECT_FALSE(action->isVisible());

  // The multiplexer and the state change in one update, and the button hidden above returns with
  // its other label.
  info.multiplexer = ActivePersistence::screen;
  info.state = LocalShareState::shared;
  share.share.infoValue.set(info);
  EXPECT_EQ(action->label(), "Remove authorization");
  QTest::mouseClick(action, Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return window->toast() == "Authorization removed"; })) << window->toast().toStdString();
  // One click makes exactly one call to the share service, and it is the removal.
  EXPECT_EQ(share.share.calls, QStringList{"revoke"});
}

}  // namespace
}  // namespace quorindal::test
