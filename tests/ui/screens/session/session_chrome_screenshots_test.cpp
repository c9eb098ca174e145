// Pictures of the connection's chrome in a light and a dark theme, for a person to look at:
// QUORINDAL_SCREENSHOTS=<folder> saves them there; without it the test has nothing to do.
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/screens/session/connect_progress_panel.h"
#include "ui/screens/session/host_key_prompt_view.h"
#include "ui/screens/session/reconnect_banner.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/widget_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// A window painted in the theme's background, as the workspace is.
class Backdrop : public TestWindow {
 public:
  explicit Backdrop(QSize size) : TestWindow(size) {}

 protected:
  // The colour is looked up at each paint, so the backdrop follows whichever theme applies to it
  // at that moment.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Vo::of(this).colors.background); }
};

// Each theme yields three pictures: the banners above the progress panel, the prompt for a new
// host key and the prompt for a changed one.
TEST(SessionChromeScreenshots, BannerProgressAndHostKeyPrompts) {
  const QString folder = qEnvironmentVariable("QUORINDAL_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "QUORINDAL_SCREENSHOTS names no folder";
  QDir().mkpath(folder);
  static const AppLocalizationsEn en;
  // The theme service is one shared instance, so its theme is kept here and put back at the end;
  // otherwise later tests in the same process would run with the last one set here.
  const AppTheme before = VoThemeService::instance().theme();
  for (const char* themeId : {"papier", "graphite"}) {
    for (const VoColors& colors : appThemes()) {
      if (colors.id == themeId) {
        // Set on the service and not on a window, and before this pass makes its windows, so that
        // they are built with it.
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    const auto save = [&](QWidget* widget, const QString& name) {
      QCoreApplication::processEvents();
      widget->grab().save(QDir(folder).filePath(name + "-" + themeId + ".png"));
    };
    // This clock is not advanced, so the countdown stays at four seconds however long the drawing
    // takes.
    ManualClock clock;
    {
      Backdrop window({760, 420});
      LocalizationScope::install(&window, en);
      auto* column = new QVBoxLayout(&window);
      column->setContentsMargins(0, 0, 0, 0);
      auto* banner = new ReconnectBanner(clock, [] {});
      LinkStatus status{.state = LinkState::reconnecting, .attempt = 3, .reason = QString("timeout")};
      status.nextRetryAt = Timestamp::fromDateTime(clock.now()).addSecs(4);
      banner->setStatus(status, "100.64.1.2");
      column->addWidget(banner);
      auto* offline = new ReconnectBanner(clock, [] {});
      // Offline is given no reason or retry time, so the two banners show the forms with and
      // without a countdown.
      offline->setStatus({.state = LinkState::offline, .attempt = 1}, "10.0.0.5");
      column->addWidget(offline);
      column->addSpacing(16);
      auto* panel = new ConnectProgressPanel;
      // One path for each outcome: office reached after 1.234 s, an unnamed one failed after 20 s
      // with an error text, and lan skipped with no time. The last argument repeats office, the
      // path that was reached.
      panel->setProgress(
          ConnectProgress{ConnectStage::authenticating,
                          {PathProbe{HostPath("office", "10.0.0.5", 22), PathProbeState::reached, std::nullopt, 1234ms},
                           PathProbe{HostPath("", "100.64.0.9", 2222), PathProbeState::failed, QString("timeout"),
                                     20000ms, QString("connect: no route to host")},
                           PathProbe{HostPath("lan", "192.168.1.4", 22), PathProbeState::skipped}},
                          HostPath("office", "10.0.0.5", 22)});
      // The banners take the column's full width, while the alignment keeps the panel at its own
      // width in the middle.
      column->addWidget(panel, 0, Qt::AlignHCenter);
      column->addStretch(1);
      window.show();
      save(&window, "session-banner-progress");
    }
    for (const bool changed : {false, true}) {
      Backdrop window({760, changed ? 720 : 420});
      LocalizationScope::install(&window, en);
      HostKeyPrompt prompt{.address = "10.0.0.7",
                           .port = 2200,
                           .keyType = "ssh-ed25519",
                           .fingerprint = "SHA256:q0Yv3gGd2bJm9XcC1kq9mTsdQe8c3W7y3Q2w1Xk3mZs"};
      // These two fields are the only difference between the prompts; in the first pass they keep
      // their defaults.
      if (changed) {
        prompt.previousFingerprint = "SHA256:Z4b8nE2s9QdW0k1u7Lr5pXyT6cV3mB8aN1oH2gJ4fK0";
        prompt.previousFirstSeenAt = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 9), QTime(10, 0), Qt::UTC));
      }
      // The prompt stays open until it is answered or dismissed, so the task is held here while
      // the picture is taken.
      QCoro::Task<bool> asking = showHostKeyPrompt(&window, prompt);
      // Runs the event loop for 250 ms so that the prompt can open and paint before the grab.
      QTest::qWait(250);
      save(&window, changed ? "host-key-changed" : "host-key-new");
      // Closing the prompt lets the task end. It is then run to completion while the window and
      // the prompt data still exist.
      VoModalRoute::openRoutes(&window).value(0)->dismiss();
      runTask(std::move(asking));
    }
  }
  VoThemeService::instance().setTheme(before);
}

}  // namespace
}  // namespace quorindal::test
