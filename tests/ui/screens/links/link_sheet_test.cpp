// The link sheet: its choices and aliases without a window, then the sheet in a shown window
// linking through a linker of the tests' own, with its hint line and toast.

#include "ui/screens/links/link_sheet.h"
#include "l10n/app_localizations.h"
#include "ui/screens/links/links_fixture.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Checks the link sheet in two layers. The model tests build a LinkSheetModel from hosts and a
// fake linker and look at its choices, its alias rules and the requests it would send. The window
// tests open the real sheet over a session, or call runLink() directly, and then look at what the
// linker was asked, the toast and the text on the terminal screen. The fake returns whatever
// answer was set beforehand, so that has to be set before linking starts.
HostItemPtr hostItem(const QString& id, const QString& label, const QString& address = "10.0.0.9") {
  return host(id, {.label = label, .address = address, .username = QString("root")});
}

TEST(LinkSheetModelTest, ThisComputerComesFirstThenHostsByLabelWithAliasesInUseMadeOther) {
  FakeSessionLinker linker;
  linker.plans.insert("h-db", {"db", LinkMechanism::ephemeralKey, std::nullopt});
  linker.plans.insert("h-old", {"old", std::nullopt, QString("target_not_verified")});
  // The last argument holds the aliases already in use, here "db", which collides with the alias
  // planned for h-db.
  LinkSheetModel model(linker, {hostItem("h-old", "zeta"), hostItem("h-db", "Db"), hostItem("h-x", "", "10.1.1.1")}, {},
                       {"db"});
  QStringList seen;
  for (const LinkChoice& choice : model.choices())
    seen << (choice.isDevice() ? "device" : choice.label) + " " + choice.alias + (choice.enabled() ? "" : " (refused)");
  // h-x has no label, so its address stands in and sorts first among the hosts; with no plan in
  // the table, the fake uses its id as alias. "db" is taken and becomes "db-2". h-old has a reason
  // instead of a mechanism, so it is refused.
  EXPECT_EQ(seen, (QStringList{"device this-device", "10.1.1.1 h-x", "Db db-2", "zeta old (refused)"}));
  EXPECT_EQ(model.choices()[2].endpoint, "root@10.0.0.9");

  model.toggle(3);  // refused: stays unticked
  EXPECT_EQ(model.selectedCount(), 0);
  EXPECT_FALSE(model.canLink());
  // This computer alone does not count as a host choice, though the fake linker supports it as a
  // target.
  EXPECT_FALSE(LinkSheetModel(linker, {}, {}, {}).hasHostChoice());
}

TEST(LinkSheetModelTest, TheLinkButtonNeedsValidDistinctAliasesAndSendsThemTrimmed) {
  FakeSessionLinker linker;
  LinkSheetModel model(linker, {hostItem("h-a", "a"), hostItem("h-b", "b")}, {}, {});
  // Index 0 is this computer, so 1 and 2 are the hosts "a" and "b".
  model.toggle(1);
  model.toggle(2);
  // Aliases are judged after trimming, so " web" and "web " are duplicates. Capitals, a leading
  // hyphen, an underscore and an empty alias are refused. The two long ones mark the length limit:
  // 40 characters pass, 41 do not.
  const struct {
    const char* first;
    const char* second;
    bool valid;
  } cases[] = {
      {"web", "db", true},
      {"  web ", "db\t", true},
      {"Web", "db", false},
      {"-web", "db", false},
      {"web", "web", false},
      {" web", "web ", false},
      {"a234567890123456789012345678901234567890", "db", true},
      {"a2345678901234567890123456789012345678901", "db", false},
      {"", "db", false},
      {"web_1", "db", false},
  };
  for (const auto& c : cases) {
    model.setAlias(1, c.first);
    model.setAlias(2, c.second);
    EXPECT_EQ(model.canLink(), c.valid) << c.first << " / " << c.second;
  }
  model.setAlias(1, " web ");
  model.setAlias(2, "db");
  EXPECT_EQ(model.requests(), (QList<LinkTargetRequest>{{"web", QString("h-a")}, {"db", QString("h-b")}}));
}

class LinkSheetWindowTest : public ::testing::Test {
 protected:
  LinkSheetWindowTest() {
    state.shell.addHost("h-db", {.label = "db", .address = "10.0.0.7", .username = QString("ops")});
    state.linker.plans.insert("h-db", {"db", LinkMechanism::ephemeralKey, std::nullopt});
  }

  LinkSheet* openSheet() {
    // Window, session and result box are passed as parameters so that the coroutine frame holds
    // its own copies after the temporary lambda is gone.
    showing_ = [](QWidget* over, std::shared_ptr<LinkedSession> s,
                  std::shared_ptr<std::optional<std::optional<SessionLink>>> out) -> QCoro::Task<void> {
      QCoro::Task<std::optional<SessionLink>> task = showLinkSheet(over, s);
      *out = co_await std::move(task);
    }(&window, state.session, result_);
    waitUntil([&] { return window.findChild<LinkSheet*>() != nullptr; }, 2s);
    return window.findChild<LinkSheet*>();
  }

  // Must come before window, which is built on this state's container.
  LinksState state;
  ShellWindow window{*state.shell.container, {1000, 700}};
  // The outer optional is empty until the sheet has finished; the inner one is empty when it
  // finished without linking.
  std::shared_ptr<std::optional<std::optional<SessionLink>>> result_ =
      std::make_shared<std::optional<std::optional<SessionLink>>>();
  std::optional<QCoro::Task<void>> showing_;
};

TEST_F(LinkSheetWindowTest, LinkingTwoTargetsWritesTheHintAndToastsWhatFailed) {
  state.linker.answer = linkOf(
      "L1", {target("db", SessionLinkState::active), target("this-device", SessionLinkState::failed, "unreachable")},
      SessionLinkState::active);
  LinkSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->linkButton()->label(), "Link");
  EXPECT_FALSE(sheet->linkButton()->isActionEnabled());
  // A click on the whole row ticks it, as on its box.
  QWidget* dbRow = sheet->findChild<QWidget*>("link-choice-1");
  ASSERT_NE(dbRow, nullptr);
  QTest::mouseClick(dbRow->layout()->itemAt(0)->widget(), Qt::LeftButton);
  sheet->toggle(0);
  // One target came from the click on the row, the other from toggle(0).
  EXPECT_EQ(sheet->linkButton()->label(), "Link 2 target(s)");
  ASSERT_NE(sheet->aliasField(1), nullptr);
  // The field starts with the alias from the linker's plan.
  EXPECT_EQ(sheet->aliasField(1)->text(), "db");
  sheet->chooseHours(4);
  QTest::mouseClick(sheet->linkButton(), Qt::LeftButton);

  ASSERT_TRUE(waitUntil([&] { return result_->has_value(); }));
  ASSERT_EQ(state.linker.asked.size(), 1);
  EXPECT_EQ(state.linker.asked[0].duration, 4h);
  // Requests follow the order of the choices, not of ticking: db was ticked first, yet this
  // computer leads. It has no host id.
  EXPECT_EQ(state.linker.asked[0].requests,
            (QList<LinkTargetRequest>{{"this-device", std::nullopt}, {"db", QString("h-db")}}));
  EXPECT_EQ(window.toast(), "Link active: db. this-device: unreachable");
  // The emulator has to work through the written text before its screen can be read.
  waitUntil([&] { return state.session->emulator.flush(); });
  const QString screen = state.session->emulator.screenText();
  EXPECT_TRUE(screen.contains("[Quorindal] Link active until ")) << screen.toStdString();
  EXPECT_TRUE(screen.contains(": ssh db")) << screen.toStdString();
  // The hint offers a command only for the target that became active.
  EXPECT_FALSE(screen.contains("ssh this-device"));
}

TEST_F(LinkSheetWindowTest, ARefusedOnlyTargetToastsWhyAndWritesNothing) {
  state.linker.answer =
      linkOf("L2", {target("db", SessionLinkState::failed, "ephemeral_key_not_allowed")}, SessionLinkState::failed);
  QCoro::Task<std::optional<SessionLink>> linking = runLink(&window, state.session, {{"db", QString("h-db")}});
  // A link that failed is still returned as a link; an empty result would mean that none was made.
  EXPECT_TRUE(runTask(std::move(linking)).has_value());
  EXPECT_EQ(window.toast(), "Link failed: ephemeral key disabled in settings");
  waitUntil([&] { return state.session->emulator.flush(); });
  EXPECT_FALSE(state.session->emulator.screenText().contains("Quorindal"));
}

TEST_F(LinkSheetWindowTest, ClosingTheSheetLinksNothing) {
  LinkSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  window.route()->dismiss();
  ASSERT_TRUE(waitUntil([&] { return result_->has_value(); }));
  // The sheet did finish, so the outer optional is set, but it holds no link.
  EXPECT_EQ(**result_, std::nullopt);
  EXPECT_TRUE(state.linker.asked.isEmpty());
}

}  // namespace
}  // namespace quorindal::test
