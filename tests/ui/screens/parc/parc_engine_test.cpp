// The whole road with the real engine and the loopback sshd: a host added in the editor of the
// hosts section, saved, then double-clicked in the list opens a session to the server.
#include "support/engine_fixture.h"
#include "support/manual_clock.h"
#include "ui/screens/parc/hosts/host_editor.h"
#include "ui/screens/parc/hosts/hosts_section.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/session/host_key_prompt_view.h"
#include "ui/shell/adaptive_shell.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/group_ops.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Puts the adaptive shell over the engine and test server that the base class holds, and works it
// by widget names. Lookups go through find, so type and click reach the sheet or page on top
// before anything in the window under it.
class ParcEngineTest : public EngineWindowTest<ShellWindow> {
 protected:
  ParcEngineTest() {
    window->put(new AdaptiveShell);
    nav().openParc(ParcSection::hosts);
    QCoreApplication::processEvents();
  }
  // The hosts list reads the tap clock: the window goes before it.
  ~ParcEngineTest() override { window.reset(); }

  // Looks through the open routes from the last to the first, then through the window. In the
  // window a hidden widget is passed over, because the shell can hold the same named widget twice,
  // once in a page that is not shown. Returns null when nothing matches.
  template <class T = QWidget>
  T* find(const QString& name) const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if (T* found = (*it)->findChild<T*>(name)) return found;
    }
    for (T* found : window->findChildren<T*>(name)) {
      if (found->isVisible()) return found;
    }
    return nullptr;
  }
  // Selects the old text first, so the typed text replaces it instead of being added to it. With
  // submit a Return follows, which the tag input is given to take the text as a tag.
  void type(const QString& field, const QString& text, bool submit = false) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    auto* line = qobject_cast<QLineEdit*>(input->editor());
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, text);
    if (submit) QTest::keyClick(line, Qt::Key_Return);
  }
  void click(const QString& name) const {
    QWidget* target = find(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // The menu may open a moment after the click that asks for it, so this waits for its panel. The
  // index counts rows from 0.
  void chooseInMenu(int index) const {
    ASSERT_TRUE(waitUntil([&] { return window->route() && window->route()->findChild<VoMenuPanel*>("menu-panel"); }));
    auto* panel = window->route()->findChild<VoMenuPanel*>("menu-panel");
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(index).center());
    QCoreApplication::processEvents();
  }

  // A member of this class is destroyed before the members of its base, and the window is one of
  // those. Without the reset in the destructor the list would outlive the clock it points to.
  ManualClock tapClock;
};

TEST_F(ParcEngineTest, AHostAddedInTheEditorOpensASessionWhenDoubleClicked) {
  // The group is in the vault before the editor opens, so the group menu has a row to offer for
  // it.
  const GroupItemPtr ops =
      runTask(GroupOps(engine->vault(), *boot.container()->read(clockProvider)).createGroup("ops", {}));
  HostsSection* section = nullptr;  // the workspace's, not the hidden phone page's
  for (HostsSection* shown : window->findChildren<HostsSection*>()) {
    if (shown->isVisible()) section = shown;
  }
  ASSERT_NE(section, nullptr);
  click("new-host");
  type("host-name", "loopback");
  type("host-path-address-0", sshd.host());
  type("host-path-port-0", QString::number(sshd.port()));
  // Adds a second row of path fields. The number at the end of a field's name is the row, so the
  // first path has 0 and this one 1.
  click("host-add-path");
  type("host-path-label-1", "again");
  type("host-path-address-1", "localhost");
  type("host-path-port-1", QString::number(sshd.port()));
  click("host-group");
  chooseInMenu(1);  // None, then "ops"
  auto* choice = find<VoSegmentedBase>("host-identity-choice");
  ASSERT_NE(choice, nullptr);
  QTest::mouseClick(choice->segment(1), Qt::LeftButton);  // the host's own credentials
  type("host-user", sshd.user());
  type("host-password", sshd.password());
  // Typed with spaces and a capital on purpose: the saved tag is expected to be "lab", trimmed and
  // in lower case.
  type("host-tag-input", " Lab ", true);
  click("editor-save");
  // Saving ends some time after the click, so the vault is polled. Only hosts are counted here;
  // the group made above is an item of another type.
  ASSERT_TRUE(waitUntil([&] { return engine->vault().allOf<HostItem>().size() == 1; }));
  const HostItemPtr host = engine->vault().allOf<HostItem>().first();
  EXPECT_EQ(host->label(), "loopback");
  EXPECT_EQ(host->groupId(), ops->id());
  EXPECT_EQ(host->username(), sshd.user());
  EXPECT_EQ(host->tags(), QStringList{"lab"});
  EXPECT_EQ(host->accessPaths().size(), 2);

  VoDenseList<HostRow>* list = section->list();
  ASSERT_TRUE(waitUntil([&] { return list->entries().size() == 2; }));  // the group's header and the host
  const QPoint row = list->entryRect(1).center();
  list->setClock(&tapClock);  // two clicks make a double click however slow the machine is between them
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  // The new host key is asked first; trusted, the session connects.
  HostKeyPromptView* prompt = nullptr;
  QString toast;
  // The toast is copied while waiting, since it may be gone by the time the wait fails. The last
  // one seen then becomes the failure message and tells why no prompt came.
  ASSERT_TRUE(waitUntil(
      [&] {
        if (!window->toast().isEmpty()) toast = window->toast();
        return (prompt = window->findChild<HostKeyPromptView*>()) != nullptr;
      },
      20s))
      << toast.toStdString();
  QTest::mouseClick(prompt->trustButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !engine->sessions().sessions().value().isEmpty(); }, 30s));
  const TerminalSessionPtr session = engine->sessions().sessions().value().first();
  EXPECT_EQ(session->hostId(), host->id());
  // The session's state is not enough: the workspace must also have moved from the hosts to the
  // new session.
  ASSERT_TRUE(waitUntil([&] {
    return boot.container()->read(navProvider)->current().target == WorkspaceTarget(SessionTarget{session->id()});
  }));
  EXPECT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, 30s));
}

}  // namespace
}  // namespace quorindal::test
