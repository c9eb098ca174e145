/*
 * Checks the banner that offers to resume or terminate the sessions still running on a host. The
 * fixture writes kept sessions into a test vault, mounts the banner in a session view's column and
 * clicks its links. The banner reads the vault by itself, so a session added after mount() must
 * reach it without another call. What it does is seen in the calls recorded by the session
 * manager, in the window's confirmation route and in its toasts.
 */
#include "ui/screens/session/kept_sessions_banner.h"

#include "l10n/app_localizations.h"
#include "ui/app/provider_binding.h"
#include "ui/shell/shell_window.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class KeptSessionsBannerTest : public ::testing::Test {
 protected:
  KeptSessionsBannerTest() { state.addHost("h", {.label = "web", .address = "10.0.0.5"}); }

  // A shell left running on the host `detachedSecondsAgo` ago, attached nowhere.
  void keep(const QString& id, qint64 detachedSecondsAgo, const QString& hostId = "h") {
    // Times count back from the vault's own clock, so ages like "100 seconds ago" do not depend on
    // when the test runs. The session id takes the first letter of id, so ids need at least one
    // character and different first letters to stay distinct.
    const Timestamp now = Timestamp::fromDateTime(state.vaults.clock.now());
    runTask(state.vault().upsert(std::make_shared<const LiveSessionItem>(
        id, now,
        LiveSessionItem::Fields{.hostId = hostId,
                                .sessionId = QString("keptsession") + id.at(0),
                                .title = id,
                                .lastSeenAt = now.addSecs(-3600),
                                .detachedAt = now.addSecs(-detachedSecondsAgo)})));
  }
  // Under a column, as in a session view: the banner decides whether it shows.
  KeptSessionsBanner* mount() {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    banner = new KeptSessionsBanner(state.open("s1", QString("h")));
    column->addWidget(banner);
    column->addStretch(1);
    window.put(host);
    return banner;
  }
  QString countText() { return banner->findChild<VoText*>("kept-banner-count")->text(); }
  void click(const char* key) { QTest::mouseClick(banner->findChild<VoLinkButton*>(key), Qt::LeftButton); }

  ShellState state;
  // Built on the state's container, so it must be declared after the state; members go in reverse
  // order, the window first.
  ShellWindow window{*state.container, {1000, 400}};
  // The banner from the last mount(). A test that deletes it has to mount another or set this to
  // null before using it again.
  KeptSessionsBanner* banner = nullptr;
};

TEST_F(KeptSessionsBannerTest, CountsTheHostsKeptSessionsAndFollowsTheVault) {
  keep("a", 100);
  // A session of another host, which must not be counted: the text below says 1, not 2.
  keep("elsewhere", 50, "other-host");
  mount();
  EXPECT_TRUE(banner->isVisible());
  EXPECT_EQ(countText(), "1 kept session on this host");
  keep("b", 20);
  EXPECT_TRUE(waitUntil([&] { return countText() == "2 kept sessions on this host"; })) << countText().toStdString();
  const AppLocalizationsFr fr;
  EXPECT_EQ(keptSessionsBannerText(fr, 1), "1 session conservée sur cet hôte");
  EXPECT_EQ(keptSessionsBannerText(fr, 2), "2 sessions conservées sur cet hôte");

  click("kept-banner-ignore");
  EXPECT_FALSE(banner->isVisible());
  // The dismissed banner still follows the vault, so kept() grows to a, b and c while the banner
  // itself stays hidden.
  keep("c", 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(banner->kept().size(), 3);
  EXPECT_FALSE(banner->isVisible()) << "ignored for the life of the view";
}

TEST_F(KeptSessionsBannerTest, NothingKeptShowsNoBanner) {
  keep("elsewhere", 50, "other-host");
  mount();
  EXPECT_FALSE(banner->isVisible());
}

TEST_F(KeptSessionsBannerTest, ResumeOpensEachInTurnUntilTheViewGoes) {
  keep("a", 300);
  keep("b", 200);
  keep("c", 100);
  mount();
  click("kept-banner-resume");
  EXPECT_TRUE(waitUntil([&] { return banner->isDismissed(); }));
  // c was detached 100 seconds ago, b 200 and a 300, so the calls run from c to a.
  EXPECT_EQ(state.manager.calls, QStringList({"openLiveSession c", "openLiveSession b", "openLiveSession a"}))
      << "newest detach first, as listed";

  state.manager.calls.clear();
  // The first banner is dismissed by now, so the second half needs a new one over the same three
  // sessions.
  delete banner;
  mount();
  // The first resume shows its session; here that takes this view away.
  QObject owner;
  // Keeps the callback from deleting the banner before the resume under test starts.
  bool armed = false;
  follow(&owner, state.nav().state(), [&](const NavState&) {
    if (!armed || !banner) return;
    // Deletes the banner in the middle of its own resumeAll(), which must then stop: one call is
    // recorded and the other two sessions stay unopened.
    delete banner;
    banner = nullptr;
  });
  armed = true;
  banner->resumeAll();
  QCoreApplication::processEvents();
  EXPECT_EQ(state.manager.calls.size(), 1) << state.manager.calls.join(", ").toStdString();
}

TEST_F(KeptSessionsBannerTest, TerminateAsksOnceForAllAndNothingOnceTheHostIsGone) {
  keep("a", 300);
  keep("b", 200);
  mount();
  click("kept-banner-terminate");
  // The question comes up after the click returns, so both the route and its button are waited
  // for.
  ASSERT_TRUE(waitUntil([&] { return window.route() && window.route()->findChild<VoButton*>("confirm-ok"); }));
  QStringList texts;
  for (VoText* text : window.route()->findChildren<VoText*>()) texts << text->text();
  EXPECT_TRUE(texts.contains("Terminate the 2 kept sessions of web?")) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains("Terminate all")) << texts.join(" | ").toStdString();
  EXPECT_EQ(window.route()->findChild<VoButton*>("confirm-ok")->label(), "Terminate");
  QTest::mouseClick(window.route()->findChild<VoButton*>("confirm-ok"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return window.toast() == "Session terminated"; })) << window.toast().toStdString();

  // Clears the toast of the first half before the host is removed.
  VoToasts::dismiss();
  runTask(state.vault().remove("h"));
  QCoreApplication::processEvents();
  // The task has to end by itself within two seconds; a question would leave it waiting for a
  // click that nobody makes.
  runTask(banner->terminateAll(), 2s);
  EXPECT_EQ(window.route(), nullptr) << "no question about a host that left the vault";
}

}  // namespace
}  // namespace quorindal::test
