#include "ui/theme/vo_theme_service.h"
#include "core/after_first_frame.h"
#include "support/run_task.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/font_registry.h"
#include "ui/theme/vo_proxy_style.h"
#include "ui/theme/vo_theme_scope.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

AppTheme serviceThemeOf(const char* id, bool reducedMotion = false) {
  return buildAppTheme(colorsForThemeId(QString::fromLatin1(id), VoBrightness::dark), VoDensity::desktop, true,
                       reducedMotion, QStringLiteral("Geist"));
}

class VoThemeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service is process-wide: start every case from a settled graphite.
    service().setTheme(serviceThemeOf("graphite", true));
    ASSERT_FALSE(service().animating());
  }
  static VoThemeService& service() { return VoThemeService::instance(); }
};

TEST_F(VoThemeServiceTest, ThemeChangeAnimatesThroughInterpolatedTokensToTheTarget) {
  const AppTheme target = serviceThemeOf("papier");
  QSignalSpy changed(&service(), &VoThemeService::changed);
  QList<Vo> seen;
  QObject listener;
  QObject::connect(&service(), &VoThemeService::changed, &listener, [&] { seen.append(service().vo()); });

  QElapsedTimer clock;
  clock.start();
  service().setTheme(target);
  EXPECT_TRUE(service().animating());
  EXPECT_EQ(service().theme(), target);
  ASSERT_TRUE(test::waitUntil([] { return !VoThemeService::instance().animating(); }, std::chrono::seconds(2)));
  EXPECT_GE(clock.elapsed(), VoThemeService::kAnimationMs - 20);

  EXPECT_EQ(service().vo(), target.vo);
  ASSERT_GE(seen.size(), 3);
  // Some step lies strictly between the two backgrounds.
  const bool between = std::any_of(seen.begin(), seen.end(), [](const Vo& vo) {
    return vo.colors.background != voHex(0x131413) && vo.colors.background != voHex(0xF6F7F7);
  });
  EXPECT_TRUE(between);
  // The id flips once, from the old theme to the new one.
  const auto firstNew = std::find_if(seen.begin(), seen.end(), [](const Vo& vo) { return vo.colors.id == "papier"; });
  EXPECT_TRUE(std::all_of(firstNew, seen.end(), [](const Vo& vo) { return vo.colors.id == "papier"; }));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), target.vo.colors.background);
}

TEST_F(VoThemeServiceTest, ReducedMotionSwitchesAtOnce) {
  QSignalSpy changed(&service(), &VoThemeService::changed);
  service().setTheme(serviceThemeOf("fjord", true));
  EXPECT_FALSE(service().animating());
  EXPECT_EQ(service().vo().colors.id, "fjord");
  EXPECT_EQ(changed.count(), 1);
  service().setTheme(serviceThemeOf("fjord", true));  // the same theme again changes nothing
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(VoThemeServiceTest, RetargetingMidAnimationStartsFromWhatIsShown) {
  service().setTheme(serviceThemeOf("papier"));
  ASSERT_TRUE(test::waitUntil([] { return VoThemeService::instance().vo().colors.background != voHex(0x131413); },
                              std::chrono::seconds(2)));
  const QColor shownBefore = service().vo().colors.background;
  QList<QColor> backgrounds;
  QObject listener;
  QObject::connect(&service(), &VoThemeService::changed, &listener,
                   [&] { backgrounds.append(service().vo().colors.background); });
  service().setTheme(serviceThemeOf("minuit"));
  ASSERT_TRUE(test::waitUntil([] { return !VoThemeService::instance().animating(); }, std::chrono::seconds(2)));
  ASSERT_FALSE(backgrounds.isEmpty());
  // No jump back to graphite's background: the first step is where the old run stood.
  EXPECT_NEAR(backgrounds.first().redF(), shownBefore.redF(), 0.05);
  EXPECT_EQ(service().vo().colors.id, "minuit");
}

TEST_F(VoThemeServiceTest, ApplicationFollowsTheThemeWhereQtReadsItFromTheStyle) {
  QStyle* style = QApplication::style();
  EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
  EXPECT_EQ(style->pixelMetric(QStyle::PM_SmallIconSize), 18);
  service().setTheme(buildAppTheme(colorsForThemeId("brume", VoBrightness::light), VoDensity::touch, true, true,
                                   QStringLiteral("Inter")));
  EXPECT_EQ(QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize), 20);
  EXPECT_EQ(QApplication::font().family(), QStringLiteral("Inter"));
  EXPECT_EQ(QApplication::font().pixelSize(), 15);
  EXPECT_EQ(QApplication::font("QMenu").family(), QStringLiteral("Inter"));
  EXPECT_EQ(QApplication::font("QTipLabel").pixelSize(), service().vo().type.small().size);
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), voHex(0xF7F9FB));
  EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), service().vo().colors.raised);
}

// No application-wide sheet, before the first frame or after it: while one is set, every widget
// polished goes through Qt's sheet matching.
TEST_F(VoThemeServiceTest, NoApplicationSheetIsEverSet) {
  holdUntilFirstFrame();
  service().setTheme(serviceThemeOf("papier", true));
  QWidget before;
  before.ensurePolished();
  firstFrameShown();
  service().setTheme(serviceThemeOf("fjord", true));
  QWidget after;
  after.ensurePolished();
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  EXPECT_NE(qobject_cast<VoProxyStyle*>(QApplication::style()), nullptr);
  // A widget under a sheet gets Qt's sheet style instead of the application's.
  EXPECT_EQ(before.style(), QApplication::style());
  EXPECT_EQ(after.style(), QApplication::style());
}

class FontChangeCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FontChange) ++count;
    return false;
  }
};

// As the program starts: the saved theme is set while work waits for the first frame. That frame's
// text is in the bundled family, each weight from its own file rather than one drawn from another;
// once it is shown every bundled family and weight is there, and a widget already shown in a
// weight that came later is told to lay itself out again.
TEST(FirstScreenFontsTest, FirstScreenResolvesToTheBundledFamilyAndTheRestFollowTheFirstFrame) {
  const QDir bundled(bundledFontsDir());
  for (const char* file :
       {"Geist-Regular.ttf", "Geist-Medium.ttf", "Geist-SemiBold.ttf", "Geist-Bold.ttf", "IBMPlexSans-Regular.woff",
        "IBMPlexMono-Regular.woff", "SourceSans3-Regular.ttf", "SourceCodePro-Regular.ttf"}) {
    if (!bundled.exists(file)) GTEST_SKIP() << file << " is not in " << bundled.path().toStdString();
  }
  // The service and the fonts are the process's: this case needs a process of its own, as ctest runs it.
  if (QFontDatabase::families().contains("Geist")) GTEST_SKIP() << "fonts registered by an earlier case";
  holdUntilFirstFrame();
  VoThemeService::instance().setTheme(serviceThemeOf("papier", true));

  const auto geist = [](int weight) {
    QFont font(QStringLiteral("Geist"));
    font.setPixelSize(15);
    font.setWeight(QFont::Weight(weight));
    return font;
  };
  const struct {
    int weight;
    const char* style;
  } firstScreen[] = {{400, "Regular"}, {500, "Medium"}, {600, "SemiBold"}};
  for (const auto& c : firstScreen) {
    const QFontInfo info(geist(c.weight));
    EXPECT_EQ(info.family(), QStringLiteral("Geist")) << c.weight;
    EXPECT_EQ(info.styleName(), QString::fromLatin1(c.style)) << c.weight;
  }
  EXPECT_FALSE(QFontDatabase::styles("Geist").contains("Bold"));
  EXPECT_FALSE(QFontDatabase::families().contains("IBM Plex Mono"));

  QWidget regular;
  QWidget bold;
  regular.setFont(geist(400));
  bold.setFont(geist(700));
  FontChangeCounter regularChanges;
  FontChangeCounter boldChanges;
  regular.installEventFilter(&regularChanges);
  bold.installEventFilter(&boldChanges);
  regular.show();
  bold.show();

  firstFrameShown();
  const QStringList families = QFontDatabase::families();
  for (const char* family : {"Geist", "IBM Plex Sans", "IBM Plex Mono", "Source Sans 3", "Source Code Pro"}) {
    EXPECT_TRUE(families.contains(family)) << family;
  }
  EXPECT_EQ(QFontInfo(bold.font()).styleName(), QStringLiteral("Bold"));
  EXPECT_EQ(boldChanges.count, 1);
  EXPECT_EQ(regularChanges.count, 0);
}

TEST_F(VoThemeServiceTest, ScopesOverrideTheTokensOfTheirSubtree) {
  QWidget root;
  auto* panel = new QWidget(&root);
  auto* leaf = new QWidget(panel);
  EXPECT_EQ(Vo::of(leaf).colors.id, "graphite");

  const Vo preview = serviceThemeOf("sepia").vo;
  VoThemeScope* scope = VoThemeScope::install(panel, preview);
  QSignalSpy scopeChanged(scope, &VoThemeScope::changed);
  EXPECT_EQ(Vo::of(leaf).colors.id, "sepia");
  EXPECT_EQ(Vo::of(panel).colors.id, "sepia");
  EXPECT_EQ(Vo::of(&root).colors.id, "graphite");

  EXPECT_EQ(VoThemeScope::install(panel, serviceThemeOf("brume").vo), scope);
  EXPECT_EQ(scopeChanged.count(), 1);
  EXPECT_EQ(Vo::of(leaf).colors.id, "brume");

  VoThemeScope::remove(panel);
  EXPECT_EQ(Vo::of(leaf).colors.id, "graphite");
}

// A scope is found by the widget it stands on: once that widget is gone, a new widget in its
// place (the allocator hands the same memory back) has no scope.
TEST_F(VoThemeServiceTest, AScopeGoesWithItsWidget) {
  QWidget root;
  for (int i = 0; i < 20; ++i) {
    auto* panel = new QWidget(&root);
    VoThemeScope::install(panel, serviceThemeOf("sepia").vo);
    const void* place = panel;
    delete panel;
    auto* next = new QWidget(&root);
    EXPECT_EQ(VoThemeScope::nearest(next), nullptr) << (place == next ? "in the same place" : "elsewhere");
    EXPECT_EQ(Vo::of(next).colors.id, "graphite");
    delete next;
  }
}

TEST_F(VoThemeServiceTest, WatchersHearGlobalChangesUnlessScoped) {
  QWidget root;
  auto* scoped = new QWidget(&root);
  int rootCalls = 0;
  int scopedCalls = 0;
  voWatch(&root, [&] { ++rootCalls; });
  voWatch(scoped, [&] { ++scopedCalls; });
  VoThemeScope::install(scoped, serviceThemeOf("lagune").vo);
  EXPECT_EQ(scopedCalls, 1);  // the scope's own tokens arrived
  service().setTheme(serviceThemeOf("encre", true));
  EXPECT_EQ(rootCalls, 1);
  EXPECT_EQ(scopedCalls, 1);
  VoThemeScope::install(scoped, serviceThemeOf("brume").vo);
  EXPECT_EQ(scopedCalls, 2);
  EXPECT_EQ(rootCalls, 1);
}

}  // namespace
}  // namespace quorindal
