/*
 * Feeds hand-built ConnectProgress values to the connect card and checks its text, rows and
 * motion. The first tests call connectProgressContent, which takes a language and a progress and
 * returns plain data: a headline, probe rows and step rows. The panel tests hand the same kind of
 * value to setProgress and find the resulting widgets by object name, since the names carry the
 * probe's address, the step or the stage. The session test gets its panel from
 * makeSessionConnectProgress instead, where the link state decides whether the card shows.
 */
#include "ui/screens/session/connect_progress_content.h"
#include "ui/screens/session/connect_progress_panel.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/links/relay_paths.h"
#include "support/run_task.h"
#include "ui/screens/session/session_link_chrome.h"
#include "ui/shell/shell_support.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_cross_fade.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const AppLocalizationsEn progressEn;
const AppLocalizationsFr progressFr;
// The spaces around the label must be trimmed in the row, and port 22 must be left out of the
// address shown.
const HostPath kOffice(" office ", "10.0.0.5", 22);
// The opposite case: an empty label falls back to the word "Path", and a port other than 22 is
// shown after the address.
const HostPath kVpn("", "100.64.0.9", 2222);

// The optional arguments go by position, so a probe with a detail but no duration has to pass
// std::nullopt for the elapsed time, as the "unreachable" probe below does.
PathProbe probe(const HostPath& path, PathProbeState state, std::optional<QString> reason = std::nullopt,
                std::optional<std::chrono::milliseconds> elapsed = std::nullopt,
                std::optional<QString> detail = std::nullopt) {
  return PathProbe{path, state, std::move(reason), elapsed, std::move(detail)};
}

// Reduces the steps to their states, in display order, so that a whole list compares with one
// EXPECT_EQ.
QList<PathProbeState> stepStates(const ConnectProgressContent& content) {
  QList<PathProbeState> states;
  for (const ConnectStepRow& step : content.steps) states << step.state;
  return states;
}

TEST(ConnectProgressContentTest, ProbeRowsNameThePathAndItsOutcome) {
  // The same path appears in several probes on purpose: rows are made per probe and not merged per
  // path, so six probes must give six rows in the same order.
  const ConnectProgress progress{ConnectStage::probing,
                                 {probe(kOffice, PathProbeState::reached, std::nullopt, 1234ms),
                                  probe(kVpn, PathProbeState::failed, "timeout", 20000ms, "connect: timed out"),
                                  probe(kVpn, PathProbeState::failed, "unreachable", std::nullopt, ""),
                                  probe(kOffice, PathProbeState::skipped, "not_on_lan"),
                                  probe(kOffice, PathProbeState::trying), probe(kOffice, PathProbeState::waiting)},
                                 std::nullopt};
  const ConnectProgressContent content = connectProgressContent(progressEn, progress);
  // An ASSERT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(content.probes.size(), 6);
  EXPECT_EQ(content.headline, "Finding a path…");
  // 1234 ms is shown with one decimal as 1.2 s. The row's key keeps the port even when it is 22,
  // while the address beside the label drops it.
  EXPECT_EQ(content.probes[0], (ConnectProbeRow{"connect-probe-10.0.0.5:22", "office", QString("10.0.0.5"),
                                                "answered · 1.2 s", PathProbeState::reached, std::nullopt}));
  // 20000 ms keeps its decimal and reads 20.0 s. The reason "timeout" becomes the status text,
  // while the detail is passed on word for word.
  EXPECT_EQ(content.probes[1],
            (ConnectProbeRow{"connect-probe-100.64.0.9:2222", "Path", QString("100.64.0.9:2222"), "timed out · 20.0 s",
                             PathProbeState::failed, QString("connect: timed out")}));
  EXPECT_EQ(content.probes[2].detail, std::nullopt) << "an empty detail has no row";
  EXPECT_EQ(content.probes[2].status, "host unreachable");
  EXPECT_EQ(content.probes[3].status, "skipped off Wi-Fi");
  EXPECT_EQ(content.probes[4].status, "trying…");
  EXPECT_EQ(content.probes[5].status, "waiting");
  EXPECT_TRUE(content.steps.isEmpty()) << "no steps while probing";
  // The same progress in French: the decimal separator follows the language too, so 1234 ms reads
  // 1,2 s.
  EXPECT_EQ(connectProgressContent(progressFr, progress).probes[0].status, "répond · 1,2 s");
}

TEST(ConnectProgressContentTest, StepsFollowTheStageOnceAPathAnswered) {
  using S = PathProbeState;
  const QList<PathProbe> probes{probe(kOffice, S::reached)};
  // Each case pairs a stage and a chosen path with the expected headline and steps. Steps before
  // the current one are reached, the current one is trying and later ones wait: openingShell gives
  // reached, reached, trying. While the relay opens, all three still wait. A path whose address
  // comes from RelayPaths adds a Relay step in front, already reached when authenticating. Without
  // a chosen path, or when idle, there are no steps at all.
  const struct {
    ConnectStage stage;
    std::optional<HostPath> path;
    QString headline;
    QStringList labels;
    QList<S> states;
  } cases[] = {
      {ConnectStage::handshake,
       kOffice,
       "SSH handshake…",
       {"SSH handshake", "Authentication", "Shell"},
       {S::trying, S::waiting, S::waiting}},
      {ConnectStage::openingShell,
       kOffice,
       "Opening the shell…",
       {"SSH handshake", "Authentication", "Shell"},
       {S::reached, S::reached, S::trying}},
      {ConnectStage::openingRelay,
       kOffice,
       "Opening the relay…",
       {"SSH handshake", "Authentication", "Shell"},
       {S::waiting, S::waiting, S::waiting}},
      {ConnectStage::connected,
       kOffice,
       "Finding a path…",
       {"SSH handshake", "Authentication", "Shell"},
       {S::reached, S::reached, S::reached}},
      {ConnectStage::authenticating,
       HostPath("", RelayPaths::address("dev1"), 22),
       "Authenticating…",
       {"Relay", "SSH handshake", "Authentication", "Shell"},
       {S::reached, S::reached, S::trying, S::waiting}},
      {ConnectStage::idle, kOffice, "No path answered, trying again", {}, {}},
      {ConnectStage::handshake, std::nullopt, "SSH handshake…", {}, {}},
  };
  for (const auto& c : cases) {
    // The probes stay the same in all cases, so a difference in the result comes from the stage or
    // the path alone.
    const ConnectProgressContent content = connectProgressContent(progressEn, ConnectProgress{c.stage, probes, c.path});
    EXPECT_EQ(content.headline, c.headline);
    QStringList labels;
    for (const ConnectStepRow& step : content.steps) labels << step.label;
    EXPECT_EQ(labels, c.labels) << c.headline.toStdString();
    EXPECT_EQ(stepStates(content), c.states) << c.headline.toStdString();
    // Only idle counts as inactive; connected is still active here, although its steps are all
    // reached.
    EXPECT_EQ(content.active, c.stage != ConnectStage::idle);
  }
  // Without probes the content is empty even though a stage and a path are set, which is what
  // keeps a panel without probes hidden.
  EXPECT_TRUE(connectProgressContent(progressEn, ConnectProgress{ConnectStage::handshake, {}, kOffice}).empty);
}

TEST(ConnectProgressPanelTest, ShowsNothingWithoutProbesAndOneRowPerProbe) {
  TestWindow window({500, 400});
  auto* panel = new ConnectProgressPanel(&window);
  // isVisibleTo asks whether the panel would show if the window did, so the answer does not depend
  // on the window being on screen.
  EXPECT_FALSE(panel->isVisibleTo(&window));
  // A stage past probing together with a chosen path gives both kinds of rows at once: the probes
  // with their details and the steps.
  panel->setProgress(ConnectProgress{ConnectStage::handshake,
                                     {probe(kOffice, PathProbeState::reached, std::nullopt, 800ms),
                                      probe(kVpn, PathProbeState::failed, "timeout", 20000ms, "no route")},
                                     kOffice});
  EXPECT_TRUE(panel->isVisibleTo(&window));
  EXPECT_NE(panel->findChild<QWidget*>("connect-probe-10.0.0.5:22"), nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("connect-probe-100.64.0.9:2222"), nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("connect-probe-detail"), nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("connect-step-handshake"), nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("connect-stage-handshake"), nullptr);
  // Going back to probing with a single probe must take away the second probe's row and all the
  // steps, not just update the rows that remain.
  panel->setProgress(ConnectProgress{ConnectStage::probing, {probe(kOffice, PathProbeState::trying)}, std::nullopt});
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->findChild<QWidget*>("connect-probe-100.64.0.9:2222"), nullptr) << "rows follow the probes";
  EXPECT_EQ(panel->findChild<QWidget*>("connect-step-handshake"), nullptr);
  EXPECT_LE(panel->sizeHint().width(), ConnectProgressPanel::kMaxWidth);
}

// The session's last progress stays after it connected; the card over its terminal must not
// come back when the language changes (each change builds the card's rows again).
TEST(ConnectProgressPanelTest, ASessionsCardStaysHiddenOnceConnectedThroughLanguageSwitches) {
  // A session whose progress is set by the test. It stays at probing throughout, so whether the
  // card shows can only follow from the link state.
  struct Session : SessionWithTerminal {
    Session() : SessionWithTerminal("s1", std::nullopt, "s1") {}
    ConnectProgress connectProgress() const override { return progress; }
    ConnectProgress progress{ConnectStage::probing, {probe(kOffice, PathProbeState::trying)}, std::nullopt};
  };
  TestWindow window({500, 400});
  LocalizationScope::install(&window, progressEn);
  auto session = std::make_shared<Session>();
  session->setState(LinkState::connecting);
  ConnectProgressPanel* panel = makeSessionConnectProgress(session);
  // Qt hides a widget when its parent changes, so show() has to come after setParent().
  panel->setParent(&window);
  panel->show();
  EXPECT_TRUE(panel->isVisibleTo(&window));
  session->setState(LinkState::connected);
  EXPECT_FALSE(panel->isVisibleTo(&window));
  // Two switches, so the rows are built again twice while connected and the texts end in the
  // language they began with.
  LocalizationScope::install(&window, progressFr);
  LocalizationScope::install(&window, progressEn);
  QCoreApplication::processEvents();
  EXPECT_FALSE(panel->isVisibleTo(&window)) << "not over the connected terminal";
  // The progress has not changed since the start; the new link state alone brings the card back.
  session->setState(LinkState::connecting);
  EXPECT_TRUE(panel->isVisibleTo(&window)) << "back for the next connection";
}

TEST(ConnectProgressPanelTest, ANewStageAndAChangedStateFadeInUnlessMotionIsReduced) {
  for (const bool reduced : {false, true}) {
    TestWindow window({500, 400});
    // The theme is copied, changed and installed on the window before the panel is created, so the
    // panel has the motion setting from its first look.
    Vo vo = Vo::of(&window);
    vo.motion.reduced = reduced;
    VoThemeScope::install(&window, vo);
    auto* panel = new ConnectProgressPanel(&window);
    // The path stays the same, so the two calls below differ only in the stage, and the probe's
    // own icon has no reason to fade.
    const auto progress = [](ConnectStage stage, PathProbeState state) {
      return ConnectProgress{stage, {probe(kOffice, state)}, kOffice};
    };
    panel->setProgress(progress(ConnectStage::handshake, PathProbeState::reached));
    panel->show();
    QCoreApplication::processEvents();
    const auto fadingIcons = [&] {
      int fading = 0;
      // An icon without the "fading" property yields an invalid QVariant, which converts to false
      // and adds nothing to the count.
      for (QWidget* icon : panel->findChildren<QWidget*>("connect-state-icon"))
        fading += icon->property("fading").toBool();
      return fading;
    };
    EXPECT_EQ(fadingIcons(), 0) << "the first look does not fade in";

    panel->setProgress(progress(ConnectStage::authenticating, PathProbeState::reached));
    auto* headline = panel->findChild<QWidget*>("connect-stage-authenticating");
    ASSERT_NE(headline, nullptr);
    // The probe kept its state; handshake went from trying to reached, authentication from
    // waiting to trying.
    EXPECT_EQ(voIsCrossFading(headline), !reduced) << reduced;
    // Two icons change state between the stages. The shell step waits in both, so its icon must
    // stay still like the probe's.
    EXPECT_EQ(fadingIcons(), reduced ? 0 : 2) << reduced;
    // With reduced motion this holds at once; otherwise the headline and the icons have two
    // seconds to finish.
    EXPECT_TRUE(waitUntil([&] { return !voIsCrossFading(headline) && fadingIcons() == 0; }, 2s));
    EXPECT_EQ(headline->graphicsEffect(), nullptr) << "the new text stands fully opaque";
  }
}

}  // namespace
}  // namespace quorindal::test
