#include "ui/screens/settings/settings_screen.h"
#include "api/api_client.h"
#include "api/mcp_relay_client.h"
#include "api/secure_account_state_store.h"
#include "core/no_local_authentication.h"
#include "engine/engine_services.h"
#include "l10n/localization_scope.h"
#include "ssh/editor/github_addresses.h"
#include "support/fake_account_server.h"
#include "support/fake_github_server.h"
#include "support/fake_keychain.h"
#include "ui/app/account_providers.h"
#include "ui/app/app_settings.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/device_settings.h"
#include "ui/app/github_providers.h"
#include "ui/app/keymap_state.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/mcp_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/screens/settings/ai_key_dialog.h"
#include "ui/screens/settings/app_lock_setting_row.h"
#include "ui/screens/settings/key_record_dialog.h"
#include "ui/screens/settings/settings_choices.h"
#include "ui/screens/settings/settings_previews.h"
#include "ui/screens/settings/settings_row.h"
#include "ui/screens/settings/theme_gallery.h"
#include "ui/screens/vault/quick_unlock_mode_control.h"
#include "ui/screens/vault/quick_unlock_mode_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/brand_mark_icon.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_badge.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_key_hint.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/widget_test_support.h"
#include "vault/ai_credential_item.h"
#include "vault/github_account_item.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// The settings page in a window, over a real unlocked vault and an in-memory preference store
// that outlive a restart of the state.
class SettingsScreenTest : public ::testing::Test {
 protected:
  SettingsScreenTest() {
    services->vault = vaults.vault.get();
    mount();
  }

  void mount(QSize size = {900, 700}) {
    screen = nullptr;
    window.reset();
    container = std::make_unique<ProviderContainer>(
        QList<ProviderContainer::Override>{
            ProviderContainer::overrideWithValue(engineProvider, services),
            ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                                 std::shared_ptr<PreferenceStore>(&store, [](auto*) {})),
            ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&vaults.clock, [](auto*) {})),
        } +
        extra);
    ASSERT_TRUE(waitUntil([&] { return container->read(settingsProvider)->settings() == settingsNow(); }));
    window = std::make_unique<TestWindow>(size);
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
    follow(window.get(), settingsProvider, &SettingsController::state, [this](const AppSettings& s) {
      LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale(s.localeCode.value_or("en"))));
    });
    auto* fill = new QVBoxLayout(window.get());
    fill->setContentsMargins(0, 0, 0, 0);
    screen = new SettingsScreen;
    fill->addWidget(screen);
    screen->show();
    settle();
  }
  // Turns the loop until two turns in a row lay nothing out. The scroll area sizes the page when
  // it is first shown, before the rows are polished and shown; the page's height, the scroll bar
  // and the layouts inside follow over the next turns, and a widget resized or clicked meanwhile
  // is laid out again or is not yet where it will be.
  void settle() {
    struct LayoutWatch : QObject {
      bool busy = false;
      bool eventFilter(QObject*, QEvent* event) override {
        busy = busy || event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize;
        return false;
      }
    } watch;
    qApp->installEventFilter(&watch);
    int quiet = 0;
    const bool settled = waitUntil([&] {
      watch.busy = false;
      QCoreApplication::processEvents();
      quiet = watch.busy ? 0 : quiet + 1;
      return quiet == 2;
    });
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(settled);
  }
  // A restart: the state and the vault are built again from what was stored.
  void restart() {
    window.reset();
    container.reset();
    vaults.restartVault();
    vaults.unlock();
    services->vault = vaults.vault.get();
    mount();
  }
  AppSettings settingsNow() { return container->read(settingsProvider)->settings(); }
  DeviceSettings deviceNow() { return container->read(deviceSettingsProvider)->settings(); }

  template <class W = QWidget>
  W* find(const QString& key) const {
    return window->findChild<W*>(key);
  }
  VoModalRoute* route() const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    return routes.isEmpty() ? nullptr : routes.last();
  }
  void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    screen->ensureWidgetVisible(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
    QCoreApplication::processEvents();
  }
  // Opens a select and clicks its row `row`.
  void choose(const QString& key, int row) {
    click(find(key));
    ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<VoMenuPanel*>("menu-panel"); }));
    auto* panel = route()->findChild<VoMenuPanel*>("menu-panel");
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->rowRect(row).center());
    ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  }
  void waitForSettings(const std::function<bool(const AppSettings&)>& done) {
    ASSERT_TRUE(waitUntil([&] { return done(settingsNow()); }));
  }
  void themed(bool isDark) {
    // The whole application's theme, as the settings set it; the next test starts in its own.
    for (const VoColors& colors : appThemes()) {
      if (colors.id == (isDark ? "graphite" : "papier")) {
        VoThemeService::instance().setTheme(buildAppTheme(colors, VoDensity::desktop, true, true, "Geist"));
      }
    }
    QTest::qWait(300);
  }
  void shoot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("QUORINDAL_SHOTS");
    if (folder.isEmpty()) return;
    QTest::qWait(300);  // past the opening transitions
    widget->grab().save(QDir(folder).filePath(name + ".png"));
  }

  QList<ProviderContainer::Override> extra;  // before a mount()
  VaultHarness vaults;
  FakePreferenceStore store;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, EverySettingChangesWhatItNamesAndSurvivesARestart) {
  click(find<ThemeGallery>("theme-gallery")->findChild<ThemeCard*>("theme-card-papier"));
  waitForSettings([](const AppSettings& s) { return s.appThemeId == "papier"; });
  choose("settings-ui-font", 1);
  waitForSettings([](const AppSettings& s) { return s.uiFontFamily == "Inter"; });
  choose("settings-palette", 3);
  waitForSettings([](const AppSettings& s) { return s.terminalPaletteId == terminalPalettes()[2].id; });
  choose("settings-terminal-font", 1);
  waitForSettings([](const AppSettings& s) { return s.terminalFontFamily == "Fira Code"; });
  click(find<VoSwitch>("settings-ligatures")->track());
  waitForSettings([](const AppSettings& s) { return !s.monoLigatures; });
  choose("settings-terminal-size", 7);
  waitForSettings([](const AppSettings& s) { return s.terminalFontSize == 20; });
  choose("settings-auto-lock", 2);
  waitForSettings([](const AppSettings& s) { return s.autoLockMinutes == 5; });
  click(find<VoSegmentedBase>("settings-close-behavior")->segment(1));
  waitForSettings([](const AppSettings& s) { return !s.closeKeepsSession; });
  click(find<VoSwitch>("settings-editor-shortcut")->track());
  ASSERT_TRUE(waitUntil([&] { return !deviceNow().showEditorShortcut; }));
  click(find<VoSwitch>("settings-links-ephemeral")->track());
  waitForSettings([](const AppSettings& s) { return !s.linksEphemeralKeyAllowed; });
  click(find<VoSwitch>("settings-links-agent-confirm")->track());
  waitForSettings([](const AppSettings& s) { return s.linksAgentConfirm; });
  choose("settings-language", 1);
  waitForSettings([](const AppSettings& s) { return s.localeCode == "fr"; });
  ASSERT_TRUE(waitUntil([&] {
    for (const VoText* text : screen->findChildren<VoText*>()) {
      if (text->text() == "Réglages") return true;
    }
    return false;
  })) << "the page follows the language at once";
  const AppSettings chosen = settingsNow();

  restart();
  EXPECT_EQ(settingsNow(), chosen);
  EXPECT_FALSE(deviceNow().showEditorShortcut);
  EXPECT_EQ(find<VoSelectBase>("settings-ui-font")->displayText(), "Inter");
  EXPECT_EQ(find<VoSelectBase>("settings-terminal-font")->displayText(), "Fira Code");
  EXPECT_EQ(find<VoSelectBase>("settings-terminal-size")->displayText(), "20 px");
  EXPECT_EQ(find<VoSelectBase>("settings-auto-lock")->displayText(), "Après 5 min en arrière-plan");
  EXPECT_EQ(find<VoSelectBase>("settings-language")->displayText(), "Français");
  EXPECT_EQ(find<VoSegmentedBase>("settings-close-behavior")->selectedIndex(), 1);
  EXPECT_FALSE(find<VoSwitch>("settings-ligatures")->value());
  EXPECT_FALSE(find<VoSwitch>("settings-editor-shortcut")->value());
  EXPECT_FALSE(find<VoSwitch>("settings-links-ephemeral")->value());
  EXPECT_TRUE(find<VoSwitch>("settings-links-agent-confirm")->value());
  EXPECT_TRUE(find<ThemeCard>("theme-card-papier")->isSelected());
  EXPECT_EQ(find<TerminalPreview>("terminal-preview")->paletteId(), terminalPalettes()[2].id);

  // Back to the system language: nothing stored.
  choose("settings-language", 0);
  waitForSettings([](const AppSettings& s) { return !s.localeCode.has_value(); });
}

TEST_F(SettingsScreenTest, SectionTitlesAreInTheLanguageShown) {
  const auto titles = [&] {
    QStringList shown;
    for (VoSectionTitle* title : screen->findChildren<VoSectionTitle*>()) shown << title->title();
    return shown;
  };
  EXPECT_TRUE(titles().contains("Library")) << titles().join(" | ").toStdString();
  EXPECT_FALSE(titles().contains("Parc"));
  LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("fr")));
  QCoreApplication::processEvents();
  EXPECT_TRUE(titles().contains("Parc")) << titles().join(" | ").toStdString();
}

TEST_F(SettingsScreenTest, AFontWithoutLigaturesHidesTheSwitchAndKeepsTheSetting) {
  auto* ligatures = find<VoSwitch>("settings-ligatures");
  click(ligatures->track());
  waitForSettings([](const AppSettings& s) { return !s.monoLigatures; });
  EXPECT_EQ(find<FontSpecimen>("font-specimen-mono")->sampleFont().styleStrategy() & QFont::PreferNoShaping,
            QFont::PreferNoShaping)
      << "ligatures off draws the operator pairs apart";
  choose("settings-terminal-font", 4);
  waitForSettings([](const AppSettings& s) { return s.terminalFontFamily == "Hack"; });
  EXPECT_FALSE(ligatures->isVisibleTo(screen));
  choose("settings-terminal-font", 0);
  waitForSettings([](const AppSettings& s) { return s.terminalFontFamily == "JetBrains Mono"; });
  EXPECT_TRUE(ligatures->isVisibleTo(screen));
  EXPECT_FALSE(ligatures->value());
}

TEST_F(SettingsScreenTest, RowsStackBelow420AndTheGalleryFlowsIn3To1Columns) {
  auto* row = find<SettingsRow>(QString());
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->isStacked());
  auto* gallery = find<ThemeGallery>("theme-gallery");
  const struct {
    int width;
    int columns;
  } cases[] = {{640, 3}, {639, 2}, {420, 2}, {419, 1}};
  for (const auto& c : cases) {
    gallery->resize(c.width, gallery->heightForWidth(c.width));
    QCoreApplication::processEvents();
    const QList<ThemeCard*> cards = gallery->shownCards();
    ASSERT_EQ(cards.size(), 16);
    int perRow = 0;
    for (const ThemeCard* card : cards) perRow += card->y() == cards.first()->y() ? 1 : 0;
    EXPECT_EQ(perRow, c.columns) << c.width;
    const int expected = int(std::lround((c.width - (c.columns - 1) * 12.0) / c.columns));
    EXPECT_NEAR(cards.first()->width(), expected, 1) << c.width;
  }

  window->resize(419 + 48, 700);
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] { return row->width() < 420; }));
  EXPECT_TRUE(row->isStacked());
  EXPECT_EQ(row->control()->width(), row->width()) << "a full-width control";
  shoot(window.get(), "settings-narrow");
}

// A person scrolled down to a section keeps it in view when the window is widened or narrowed
// (the gallery above takes another number of columns and the text wraps anew), and when the
// shell makes the page again for the window's other layout (a narrow window has its own).
TEST_F(SettingsScreenTest, AResizeKeepsTheSectionScrolledToInView) {
  mount({520, 700});
  const auto sessionsTitle = [this] {
    for (VoSectionTitle* title : screen->findChildren<VoSectionTitle*>()) {
      if (title->title() == "Sessions") return title;
    }
    return static_cast<VoSectionTitle*>(nullptr);
  };
  ASSERT_NE(sessionsTitle(), nullptr);
  const auto topInView = [&] { return sessionsTitle()->mapTo(screen->viewport(), QPoint()).y(); };
  const auto expectInView = [&] {
    EXPECT_GE(topInView(), 0);
    EXPECT_LE(topInView() + sessionsTitle()->height(), screen->viewport()->height());
    EXPECT_LT(topInView(), screen->viewport()->height() / 4) << "near the top, where it was";
  };
  screen->verticalScrollBar()->setValue(screen->verticalScrollBar()->value() + topInView());
  settle();
  ASSERT_EQ(topInView(), 0);

  for (const int width : {1440, 520, 1440}) {
    SCOPED_TRACE(width);
    window->resize(width, 700);
    settle();
    expectInView();
  }

  SCOPED_TRACE("made again");
  delete screen;
  screen = new SettingsScreen;
  window->layout()->addWidget(screen);
  screen->show();
  settle();
  expectInView();
}

// Beside its label a control takes the width its words need (the label keeps 200): the two
// choices of what closing a tab does were cut at the usual 240.
TEST_F(SettingsScreenTest, AControlWithLongChoicesIsNotCutBesideItsLabel) {
  window->resize(1000, 900);
  QCoreApplication::processEvents();
  auto* closing = find<VoSegmentedBase>("settings-close-behavior");
  auto* row = qobject_cast<SettingsRow*>(closing->parentWidget());
  ASSERT_NE(row, nullptr);
  ASSERT_FALSE(row->isStacked());
  ASSERT_GT(closing->sizeHint().width(), kSettingsRowControlWidth) << "the words need more than 240";
  EXPECT_TRUE(waitUntil([&] { return closing->width() >= closing->sizeHint().width(); }))
      << closing->width() << " < " << closing->sizeHint().width();
  EXPECT_LE(closing->width(), row->width() - 200);
  EXPECT_EQ(find<VoSelect<int>>("settings-auto-lock")->width(), kSettingsRowControlWidth) << "short ones keep 240";
}

// In the narrowest window a choice whose words do not fit side by side stacks its segments, each
// whole inside its row: "Keep the session on the server" was cut to "Keep the session on the …".
TEST_F(SettingsScreenTest, NarrowChoicesShowTheirWholeWords) {
  window->resize(360, 700);
  QCoreApplication::processEvents();
  auto* closing = find<VoSegmentedBase>("settings-close-behavior");
  auto* row = qobject_cast<SettingsRow*>(closing->parentWidget());
  ASSERT_NE(row, nullptr);
  // Once the page has followed the window down to its width.
  ASSERT_TRUE(waitUntil([&] { return row->isStacked() && screen->widget()->width() <= screen->viewport()->width(); }));
  QCoreApplication::processEvents();
  const VoTextStyle words = Vo::of(closing).type.smallStrong();
  for (int i = 0; i < 2; ++i) {
    const VoInteractive* segment = closing->segment(i);
    ASSERT_FALSE(segment->semanticLabel().isEmpty());
    EXPECT_GE(segment->width() - 16, std::ceil(voTextWidth(segment->semanticLabel(), words)))
        << segment->semanticLabel().toStdString() << " is cut at " << segment->width();
    EXPECT_TRUE(closing->rect().contains(segment->geometry())) << i;
  }
  EXPECT_FALSE(closing->segment(0)->geometry().intersects(closing->segment(1)->geometry()));
  EXPECT_TRUE(row->rect().contains(closing->geometry())) << "the row holds the whole control";
  EXPECT_GE(row->mapTo(window.get(), QPoint(0, 0)).x(), 0);
  EXPECT_LE(row->mapTo(window.get(), QPoint(row->width(), 0)).x(), window->width());
  for (const bool dark : {false, true}) {
    themed(dark);
    screen->verticalScrollBar()->setValue(row->mapTo(screen->widget(), QPoint(0, 0)).y() - 200);
    shoot(window.get(), dark ? "settings-narrow-choices-dark" : "settings-narrow-choices-light");
  }
}

TEST_F(SettingsScreenTest, TheFilterKeepsTheThemesOfOneBrightness) {
  auto* gallery = find<ThemeGallery>("theme-gallery");
  EXPECT_TRUE(find<ThemeCard>("theme-card-system")->isSelected()) << "\"system\" is stored at first";
  for (const ThemeCard* card : gallery->shownCards()) {
    if (card->themeId() != "system") {
      EXPECT_FALSE(card->isSelected()) << card->themeId().toStdString();
    }
  }
  click(find<VoSegmentedBase>("settings-theme-filter")->segment(2));
  ASSERT_TRUE(waitUntil([&] { return gallery->shownCards().size() == 9; }));
  for (const ThemeCard* card : gallery->shownCards()) {
    EXPECT_NE(card->themeId(), "system");
    EXPECT_EQ(card->tagText(), card->themeId() == "minuit" ? "OLED" : "dark");
  }
  click(find<VoSegmentedBase>("settings-theme-filter")->segment(1));
  ASSERT_TRUE(waitUntil([&] { return gallery->shownCards().size() == 6; }));
  EXPECT_EQ(gallery->shownCards().first()->tagText(), "light");

  // The filter lives with the state, not with the page.
  window->layout()->removeWidget(screen);
  delete screen;
  screen = new SettingsScreen;
  window->layout()->addWidget(screen);
  QCoreApplication::processEvents();
  EXPECT_EQ(find<ThemeGallery>("theme-gallery")->shownCards().size(), 6);
}

// The recorder, driven by keys as a person would.
class ShortcutRecorderTest : public SettingsScreenTest {
 protected:
  ShortcutRecorderTest() { QApplication::setActiveWindow(window.get()); }
  QWidget* recorder() const { return route() ? route()->findChild<QWidget*>("shortcut-recorder") : nullptr; }
  void open(const char* id) {
    click(find(QStringLiteral("shortcut-") + id));
    ASSERT_TRUE(waitUntil([&] { return recorder() != nullptr; }));
  }
  QStringList chips(const char* id) const {
    QStringList keys;
    QWidget* row = find(QStringLiteral("shortcut-") + id);
    for (const VoKeyHint* hint : row->findChildren<VoKeyHint*>()) {
      if (hint->isVisibleTo(row)) keys << hint->text();
    }
    return keys;
  }
  QString conflicts(const char* id) const {
    auto* text = find(QStringLiteral("shortcut-") + id)->findChild<VoText*>("shortcut-conflicts");
    return text->isVisibleTo(text->parentWidget()) ? text->text() : QString();
  }
  bool custom(const char* id) const {
    const VoBadge* badge = find(QStringLiteral("shortcut-") + id)->findChild<VoBadge*>();
    return badge && badge->isVisibleTo(find(QStringLiteral("shortcut-") + id));
  }
  std::optional<QString> stored(const char* id) {
    const ShortcutOverrides& overrides = deviceNow().shortcutOverrides;
    const QMap<QString, QString> map = toMap(overrides);
    return map.contains(id) ? std::optional(map.value(id)) : std::nullopt;
  }
};

TEST_F(ShortcutRecorderTest, RecordsACombinationIgnoringAModifierAlone) {
  open("lock_vault");
  auto* save = route()->findChild<VoButton*>("shortcut-save");
  sendKey(recorder(), QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  sendKey(recorder(), QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_FALSE(save->isActionEnabled()) << "Shift alone is no combination";
  shoot(window.get(), "recorder-waiting");
  sendKey(recorder(), QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier);
  sendKey(recorder(), QEvent::KeyRelease, Qt::Key_K, Qt::ShiftModifier);
  ASSERT_TRUE(save->isActionEnabled());
  shoot(window.get(), "recorder-captured");
  click(save);
  ASSERT_TRUE(waitUntil([&] { return stored("lock_vault").has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return custom("lock_vault"); }));
  EXPECT_EQ(*stored("lock_vault"),
            KeyCombo::fromEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier))->encode());
  EXPECT_TRUE(find<VoButton>("shortcuts-reset-all")->isVisibleTo(screen));

  // Escape cancels and leaves the shortcut alone; keys do not reach the application meanwhile.
  open("lock_vault");
  sendKey(recorder(), QEvent::KeyPress, Qt::Key_J);
  stroke(recorder(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  EXPECT_EQ(*stored("lock_vault"),
            KeyCombo::fromEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier))->encode());

  click(find<VoButton>("shortcuts-reset-all"));
  ASSERT_TRUE(waitUntil([&] { return !stored("lock_vault").has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return !find<VoButton>("shortcuts-reset-all")->isVisibleTo(screen); }));
  EXPECT_FALSE(custom("lock_vault"));
}

TEST_F(ShortcutRecorderTest, ConflictsDisableAndDefault) {
  // The defaults share keys between the shell and the scoped screens on purpose: no row warns.
  for (const AppActionInfo& info : appActions())
    EXPECT_EQ(conflicts(info.id.toUtf8().constData()), "") << info.id.toStdString();

  // Lock vault on Ctrl+S, the editor's Save: both rows name each other.
  open("lock_vault");
  sendKey(recorder(), QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
  click(route()->findChild<VoButton*>("shortcut-save"));
  ASSERT_TRUE(waitUntil([&] { return conflicts("lock_vault") == "Same combination as: Save"; }));
  EXPECT_EQ(conflicts("editor_save"), "Same combination as: Lock vault");
  EXPECT_EQ(conflicts("browser_address"), "");
  shoot(window.get(), "shortcuts-conflict");

  open("lock_vault");
  click(route()->findChild<VoButton*>("shortcut-disable"));
  ASSERT_TRUE(waitUntil([&] { return stored("lock_vault") == QString(); }));
  ASSERT_TRUE(waitUntil([&] { return chips("lock_vault").isEmpty(); }));
  EXPECT_TRUE(custom("lock_vault"));
  EXPECT_EQ(conflicts("editor_save"), "");

  open("lock_vault");
  click(route()->findChild<VoButton*>("shortcut-reset"));
  ASSERT_TRUE(waitUntil([&] { return !stored("lock_vault").has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return !custom("lock_vault"); }));
  EXPECT_EQ(conflicts("lock_vault"), "");
}

// This machine's local authentication is the login password checked through PAM: the app-lock
// row shows, in the page's language, and writes this device's delay.
TEST_F(SettingsScreenTest, SecurityHoldsQuickUnlockAndTheAppLockRowAndParcOpensTheGroupsManager) {
  auto* quick = find<QuickUnlockModeControl>("settings-quick-unlock");
  ASSERT_NE(quick, nullptr);
  ASSERT_TRUE(waitUntil([&] { return quick->segments()->isSegmentEnabled(0); }))
      << "the control reaches the settings once the page is under the window";
  EXPECT_EQ(quick->segments()->selectedIndex(), 0);

  auto* lock = find<AppLockSettingRow>("settings-app-lock");
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(waitUntil([&] { return lock->row()->isVisibleTo(screen); }));
  EXPECT_EQ(lock->row()->label(), "Lock the app (the device code)");
  EXPECT_EQ(find<VoSelectBase>("settings-app-lock-select")->displayText(), "After 5 min") << "unset counts as 5";
  EXPECT_EQ(lock->hint()->text(),
            "Asked at every launch and on return after this delay in the background. The content is hidden in the "
            "app switcher. For this device only.");
  choose("settings-app-lock-select", 0);
  ASSERT_TRUE(waitUntil([&] { return deviceNow().appLockMinutes == 0; }));
  EXPECT_EQ(find<VoSelectBase>("settings-app-lock-select")->displayText(), "At every return");
  choose("settings-app-lock-select", 4);
  ASSERT_TRUE(waitUntil([&] { return deviceNow().appLockMinutes == -1; }));

  choose("settings-language", 1);
  ASSERT_TRUE(waitUntil([&] { return lock->row()->label() == "Verrouiller l'app (le code de l'appareil)"; }));
  EXPECT_EQ(find<VoSelectBase>("settings-app-lock-select")->displayText(), "Jamais");
  EXPECT_EQ(find<VoButton>("settings-groups")->label(), "Gérer les groupes…");

  click(find("settings-groups"));
  ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<GroupsManager*>(); }))
      << "the button opens the groups manager";
}

TEST_F(SettingsScreenTest, WithoutLocalAuthenticationThereIsNoAppLockRow) {
  extra = {ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                                std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication))};
  mount();
  auto* lock = find<AppLockSettingRow>("settings-app-lock");
  ASSERT_NE(lock, nullptr);
  ASSERT_TRUE(waitUntil([&] { return lock->kind().has_value(); }));
  EXPECT_FALSE(lock->row()->isVisibleTo(screen));
  EXPECT_FALSE(lock->hint()->isVisibleTo(screen));
  EXPECT_EQ(lock->height(), 0);
}

// The quick-unlock control over information the test gives: what each state of the information
// enables, says and stacks.
TEST_F(SettingsScreenTest, TheQuickUnlockControlFollowsWhatTheDeviceOffers) {
  auto info = std::make_shared<Notifier<std::optional<QuickUnlockInfo>>>();
  extra = {ProviderContainer::overrideWithValue(quickUnlockInfoProvider, info)};
  mount();
  auto* quick = find<QuickUnlockModeControl>("settings-quick-unlock");
  ASSERT_NE(quick, nullptr);
  const auto enabled = [&] {
    QList<bool> on;
    for (int i = 0; i < 3; ++i) on << quick->segments()->isSegmentEnabled(i);
    return on;
  };
  const auto reasons = [&] {
    QStringList shown;
    for (VoText* text : quick->findChildren<VoText*>()) {
      if (text->isVisibleTo(quick)) shown << text->text();
    }
    return shown;
  };
  EXPECT_EQ(enabled(), QList<bool>({false, false, false})) << "every segment waits for the information";

  struct Case {
    const char* what;
    QuickUnlockInfo info;
    QList<bool> enabled;
    QString reasons;  // empty: no line of reasons
  };
  const Case cases[] = {
      {"no authenticator, no keychain",
       {false, QuickUnlockKind::none, false, QuickUnlockMode::off},
       {true, false, false},
       "No authenticator on this device · System keychain unavailable"},
      {"a keychain only",
       {false, QuickUnlockKind::none, true, QuickUnlockMode::off},
       {true, false, true},
       "No authenticator on this device"},
      {"both", {true, QuickUnlockKind::touchId, true, QuickUnlockMode::off}, {true, true, true}, ""},
  };
  for (const Case& c : cases) {
    info->set(c.info);
    EXPECT_EQ(enabled(), c.enabled) << c.what;
    EXPECT_EQ(quick->segments()->segment(1)->toolTip(), c.info.available() ? "" : "No authenticator on this device")
        << c.what;
    EXPECT_EQ(reasons().contains(c.reasons), !c.reasons.isEmpty())
        << c.what << ": " << reasons().join('|').toStdString();
  }

  // Picking the mode in force asks nothing of the vault.
  int busyChanges = 0;
  QObject::connect(&quick->controller()->busy(), &NotifierSignals::changed, [&] { ++busyChanges; });
  click(quick->segments()->segment(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(busyChanges, 0);
  EXPECT_EQ(settingsNow().quickUnlockMode, QuickUnlockMode::off);

  // Side by side from 560 pixels on, the control 380 wide; narrower, under the label at full width.
  for (const int windowWidth : {900, 540}) {
    window->resize(windowWidth, 700);
    ASSERT_TRUE(waitUntil([&] { return (quick->width() >= 560) == (windowWidth == 900); }));
    QCoreApplication::processEvents();
    const QWidget* segments = quick->segments();
    if (quick->width() >= 560) {
      EXPECT_EQ(segments->width(), 380);
      EXPECT_EQ(segments->geometry().right(), quick->width() - 1);
      EXPECT_LT(segments->y(), 12) << "beside the label";
    } else {
      EXPECT_EQ(segments->width(), quick->width());
      EXPECT_GT(segments->y(), 12) << "under the label";
    }
  }
}

TEST_F(SettingsScreenTest, Screenshots) {
  if (qEnvironmentVariable("QUORINDAL_SHOTS").isEmpty()) GTEST_SKIP() << "set QUORINDAL_SHOTS to a folder";
  window->resize(1000, 2400);
  QCoreApplication::processEvents();
  themed(false);
  shoot(window.get(), "settings-light");
  click(find("shortcut-palette"));
  ASSERT_TRUE(waitUntil([&] { return route() != nullptr; }));
  sendKey(route()->findChild<QWidget*>("shortcut-recorder"), QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
  shoot(window.get(), "recorder-light");
  route()->dismiss();
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  themed(true);
  QCoreApplication::processEvents();
  shoot(window.get(), "settings-dark");
  screen->verticalScrollBar()->setValue(screen->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  shoot(window.get(), "settings-end-dark");
}

// Service marks are mostly black: on a dark theme each one, Claude's included, is painted in the
// theme's ink.
TEST_F(SettingsScreenTest, ServiceMarksArePaintedInTheInkOfADarkTheme) {
  themed(true);
  const QColor ink = Vo::of(screen).colors.ink;
  ASSERT_GT(ink.lightness(), 128);
  QStringList labels;
  for (BrandMarkIcon* mark : screen->findChildren<BrandMarkIcon*>()) {
    QImage image(mark->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    mark->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QColor painted;
    for (int y = 0; y < image.height() && !painted.isValid(); ++y)
      for (int x = 0; x < image.width() && !painted.isValid(); ++x)
        if (image.pixelColor(x, y).alpha() == 255) painted = image.pixelColor(x, y);
    const QString label =
        mark->accessibleName().isEmpty() ? QString::number(int(mark->mark())) : mark->accessibleName();
    labels << label;
    EXPECT_EQ(painted.name().toStdString(), ink.name().toStdString()) << label.toStdString();
  }
  EXPECT_TRUE(labels.contains("Claude")) << labels.join(", ").toStdString();
  EXPECT_TRUE(labels.contains("GitHub")) << labels.join(", ").toStdString();
}

// Answers every key check with the status set for it.
class FakeKeyProvider {
 public:
  FakeKeyProvider() {
    server_.setMissingHandler([this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
      ++checks;
      responder.write(QByteArray("{}"), "application/json", QHttpServerResponder::StatusCode(status));
    });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  int status = 200;
  int checks = 0;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

class IntegrationsTest : public SettingsScreenTest {
 protected:
  IntegrationsTest() {
    extra = {ProviderContainer::overrideWithValue(
        aiKeyCheckerProvider,
        std::make_shared<AiKeyChecker>(vaults.clock, [this](AiProvider) { return provider.address(); }))};
    mount({900, 2400});
  }
  QStringList anthropicRecords() const {
    QStringList out;
    for (const auto& item : vaults.vault->allOf<AiCredentialItem>())
      if (item->provider() == "anthropic") out << item->id() + "=" + item->apiKey();
    return out;
  }
  QString subtitle(const char* name) const {
    auto* text = find<VoText>(QStringLiteral("integration-ai-%1-subtitle").arg(name));
    return text ? text->text() : QString();
  }
  // Opens the key dialog of the provider, pastes `key` and presses Save.
  void submitKey(const char* name, const QString& key) {
    click(find(QStringLiteral("integration-ai-%1-set").arg(name)));
    ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<VoTextField*>("ai-key"); }));
    auto* field = route()->findChild<VoTextField*>("ai-key");
    field->setText(key);
    QTest::mouseClick(route()->findChild<VoButton*>("ai-key-ok"), Qt::LeftButton);
  }

  FakeKeyProvider provider;
};

TEST_F(IntegrationsTest, AKeyIsCheckedStoredOnceUnderTheFirstRecordAndShownMasked) {
  for (const char* key : {"", "sk-ant-old-1111", "sk-ant-old-2222"}) {
    vaults.clock.advance(std::chrono::seconds(1));
    runTask(vaults.vault->upsert(std::make_shared<const AiCredentialItem>(
        vaults.vault->newId(), Timestamp::now(), AiCredentialItem::Fields{"anthropic", key, ""})));
  }
  const QString firstId = anthropicRecords().front().section('=', 0, 0);
  ASSERT_TRUE(waitUntil([&] { return subtitle("anthropic").startsWith("Key saved · sk-ant…"); }))
      << subtitle("anthropic").toStdString();
  EXPECT_EQ(subtitle("zai"), "No key: required to use GLM");
  EXPECT_EQ(subtitle("openai"), "No key: the agent uses the login made in its CLI");
  EXPECT_FALSE(find("integration-ai-openai-remove")->isVisible());

  // Rejected: the dialog stays with its sentence, nothing is stored.
  provider.status = 401;
  submitKey("anthropic", "  sk-ant-bad-0000  ");
  ASSERT_TRUE(waitUntil([&] {
    auto* field = route() ? route()->findChild<VoTextField*>("ai-key") : nullptr;
    if (!field || !field->findChild<VoText*>()) return false;
    // One list: iterators of two lists made by two calls would walk from one into the other.
    const QList<VoText*> texts = route()->findChildren<VoText*>();
    return std::any_of(texts.cbegin(), texts.cend(),
                       [](VoText* t) { return t->text() == "Anthropic (Claude Code) rejects this key."; });
  }));
  EXPECT_EQ(anthropicRecords().size(), 3);
  // The key can be mended at once from the keyboard.
  EXPECT_TRUE(waitUntil([&] { return route()->findChild<VoTextField*>("ai-key")->editor()->hasFocus(); }));
  shoot(window.get(), "integrations-key-dialog-error");
  route()->pop(false);
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));

  // A provider failing on its side: the key is stored all the same, alone, under the first id.
  provider.status = 500;
  submitKey("anthropic", "  sk-ant-new-0123456789  ");
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  EXPECT_EQ(anthropicRecords(), QStringList({firstId + "=sk-ant-new-0123456789"}));
  EXPECT_TRUE(waitUntil([&] { return subtitle("anthropic") == "Key saved · sk-ant…6789"; }))
      << subtitle("anthropic").toStdString();
  EXPECT_EQ(provider.checks, 2);
  shoot(window.get(), "integrations-section");

  // Blanks only: Save does nothing.
  submitKey("openai", "   ");
  QTest::qWait(100);
  EXPECT_EQ(provider.checks, 2);
  EXPECT_NE(route(), nullptr);
}

// The key field says what it holds and hides the key as typed, with a control that shows it.
TEST_F(IntegrationsTest, TheKeyFieldIsLabelledAndRevealsTheKeyOnDemand) {
  click(find("integration-ai-gemini-set"));
  ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<VoTextField*>("ai-key"); }));
  auto* field = route()->findChild<VoTextField*>("ai-key");
  ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
  QTest::keyClicks(field->editor(), "AIza-secret-0000");
  const QList<VoText*> texts = field->findChildren<VoText*>();
  EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(), [](VoText* t) { return t->text() == "API key"; }));
  auto* line = qobject_cast<QLineEdit*>(field->editor());
  ASSERT_NE(line, nullptr);
  EXPECT_NE(line->echoMode(), QLineEdit::Normal);
  auto* reveal = field->findChild<VoIconButton*>("field-reveal");
  ASSERT_NE(reveal, nullptr);
  QTest::mouseClick(reveal, Qt::LeftButton);
  EXPECT_EQ(line->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(line->displayText(), "AIza-secret-0000");
  EXPECT_EQ(field->findChild<VoIconButton*>("field-copy"), nullptr) << "a stored key never goes to the clipboard";
  QTest::mouseClick(reveal, Qt::LeftButton);
  EXPECT_NE(line->echoMode(), QLineEdit::Normal);
}

// The GitHub row over GitHub on 127.0.0.1: a token is checked and stored with its account, the
// same login connected again keeps one record, and Disconnect removes the account after asking.
class IntegrationsGithubTest : public SettingsScreenTest {
 protected:
  IntegrationsGithubTest() {
    extra = {ProviderContainer::overrideWithValue(
        githubAddressesProvider,
        std::make_shared<GithubAddresses>(GithubAddresses{github.apiAddress(), github.webAddress()}))};
    mount({900, 2400});
  }
  QString subtitle() const {
    auto* text = find<VoText>("integration-github-subtitle");
    return text ? text->text() : QString();
  }
  QStringList accounts() const {
    QStringList out;
    for (const auto& item : vaults.vault->allOf<GithubAccountItem>())
      out << item->id() + "=" + item->login() + "=" + item->token();
    return out;
  }
  // Types `token` in the open dialog's field, in place of what it held, and presses Enter.
  void typeToken(const QString& token) {
    ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<VoTextField*>("github-token"); }));
    auto* field = route()->findChild<VoTextField*>("github-token");
    ASSERT_TRUE(waitUntil([&] { return field->editor()->hasFocus(); }));
    QTest::keyClick(field->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field->editor(), token);
    QTest::keyClick(field->editor(), Qt::Key_Return);
  }
  bool routeShows(const QString& sentence) const {
    if (!route()) return false;
    const QList<VoText*> texts = route()->findChildren<VoText*>();
    return std::any_of(texts.cbegin(), texts.cend(), [&](VoText* t) { return t->text() == sentence; });
  }

  FakeGithubServer github;
};

TEST_F(IntegrationsGithubTest, AnAccountIsConnectedOnceAndDisconnectedAfterAsking) {
  EXPECT_EQ(subtitle(), "Not connected");
  EXPECT_EQ(find<VoButton>("integration-github-connect")->label(), "Connect");

  click(find("integration-github-connect"));
  typeToken("ghp_wrong");
  ASSERT_TRUE(waitUntil([&] { return routeShows("GitHub rejects this token: check it or create a new one."); }));
  EXPECT_TRUE(accounts().isEmpty());
  shoot(window.get(), "github-connect-dialog-error");
  typeToken(github.token());
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  ASSERT_EQ(accounts().size(), 1);
  EXPECT_EQ(accounts().front().section('=', 1), "octo=" + github.token());
  ASSERT_TRUE(waitUntil([&] { return subtitle() == "@octo"; })) << subtitle().toStdString();
  EXPECT_EQ(find<VoButton>("integration-github-connect")->label(), "Add an account");

  // The same login again: its record keeps its id.
  const QString firstId = accounts().front().section('=', 0, 0);
  click(find("integration-github-connect"));
  typeToken(github.token());
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  EXPECT_EQ(accounts(), QStringList({firstId + "=octo=" + github.token()}));

  runTask(vaults.vault->upsert(std::make_shared<const GithubAccountItem>(
      vaults.vault->newId(), Timestamp::now(), GithubAccountItem::Fields{"hubot", "ghp_other", {}, {}})));
  ASSERT_TRUE(waitUntil([&] { return subtitle() == "@octo, @hubot" || subtitle() == "@hubot, @octo"; }))
      << subtitle().toStdString();
  ASSERT_TRUE(waitUntil([&] { return find("integration-github-remove-hubot") != nullptr; }));
  if (!qEnvironmentVariable("QUORINDAL_SHOTS").isEmpty()) {
    for (const bool dark : {false, true}) {
      themed(dark);
      shoot(window.get(), dark ? "integrations-github-dark" : "integrations-github-light");
    }
  }

  // Cancel keeps the account; confirming removes it and only it.
  click(find("integration-github-remove-octo"));
  ASSERT_TRUE(waitUntil([&] { return routeShows("Disconnect @octo?"); }));
  QTest::mouseClick(route()->findChild<QWidget*>("confirm-cancel"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));
  EXPECT_EQ(accounts().size(), 2);
  click(find("integration-github-remove-octo"));
  ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<QWidget*>("confirm-ok"); }));
  QTest::mouseClick(route()->findChild<QWidget*>("confirm-ok"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return subtitle() == "@hubot"; })) << subtitle().toStdString();
  ASSERT_EQ(accounts().size(), 1);
  EXPECT_TRUE(accounts().front().contains("=hubot="));
  EXPECT_EQ(find("integration-github-remove-octo"), nullptr);
}

TEST_F(SettingsScreenTest, IntegrationsComeBetweenShortcutsAndAbout) {
  QStringList titles;
  for (const VoSectionTitle* title : screen->findChildren<VoSectionTitle*>()) titles << title->title();
  const qsizetype shortcuts = titles.indexOf("Shortcuts");
  ASSERT_GE(shortcuts, 0) << titles.join(" | ").toStdString();
  EXPECT_EQ(titles.value(shortcuts + 1), "Integrations");
  EXPECT_EQ(titles.value(shortcuts + 2), "About");
}

// The Claude connector block, signed in, over the fake account server.
class ConnectorTest : public SettingsScreenTest {
 protected:
  ConnectorTest() : api(server.baseUrl(), accountStore, vaults.clock, "en"), relay(api, vaults.clock) {
    runTask(api.post("/auth/register", placeholderRegistration(kEmail)));
    runTask(api.post("/auth/verify-email", Json{{"email", kEmail}, {"code", server.codeFor(kEmail).toStdString()}}));
    const Json answer =
        runTask(api.post("/auth/login", Json{{"email", kEmail}, {"auth_key", "a2V5"}, {"device", {{"id", "d1"}}}}));
    AccountState account;
    account.email = kEmail;
    account.accessToken = QString::fromStdString(answer["access_token"].get<std::string>());
    account.refreshToken = QString::fromStdString(answer["refresh_token"].get<std::string>());
    runTask(accountStore.write(account));
    extra = {ProviderContainer::overrideWithValue(mcpRelayActionsProvider,
                                                  std::shared_ptr<McpRelayActions>(&relay, [](auto*) {})),
             ProviderContainer::overrideWithValue(accountStatusProvider,
                                                  std::make_shared<Notifier<AccountStatus>>(AccountStatus::signedIn)),
             ProviderContainer::overrideWithValue(mcpConnectorAddressProvider,
                                                  std::make_shared<QString>("https://api.example.com/mcp"))};
  }
  QStringList grantRows() const {
    QStringList ids;
    for (QWidget* row : find("connector-grants")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (row->objectName().startsWith("connector-grant-")) ids << row->objectName().mid(16);
    return ids;
  }

  static constexpr const char* kEmail = "ada@example.com";
  FakeAccountServer server;
  FakeKeychain keychain;
  SecureAccountStateStore accountStore{keychain};
  ApiClient api;
  McpRelayClient relay;
};

TEST_F(ConnectorTest, ACodeIsLookedUpThenApprovedAndGrantsAreRevoked) {
  const QString kept = server.addMcpGrant(kEmail, "Claude", QString("laptop"));
  const QString gone = server.addMcpGrant(kEmail, "Claude Code");
  server.addMcpAuthorization("ABCD-EFGH", "Claude", QString("claude.ai"));
  mount({900, 2400});
  EXPECT_EQ(find<VoText>("connector-address")->text(), "https://api.example.com/mcp");
  ASSERT_TRUE(waitUntil([&] { return grantRows().size() == 2; }));
  shoot(window.get(), "integrations-connector");
  if (!qEnvironmentVariable("QUORINDAL_SHOTS").isEmpty()) {
    themed(true);
    screen->ensureWidgetVisible(find("integration-claude"));
    shoot(window.get(), "integrations-connector-dark");
    themed(false);
  }

  click(find("connector-confirm-code"));
  ASSERT_TRUE(waitUntil([&] { return route() && route()->findChild<VoTextField*>("mcp-code"); }));
  route()->findChild<VoTextField*>("mcp-code")->setText("WXYZ-0000");
  QTest::mouseClick(route()->findChild<VoButton*>("mcp-code-next"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    for (VoText* text : route()->findChildren<VoText*>())
      if (text->text() == "Unknown or expired code. Add the connector again in Claude.") return true;
    return false;
  }));
  route()->findChild<VoTextField*>("mcp-code")->setText("  ABCD-EFGH ");
  QTest::mouseClick(route()->findChild<VoButton*>("mcp-code-next"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !route()->findChild<VoTextField*>("mcp-code")->isVisible(); }));
  QTest::mouseClick(route()->findChild<VoButton*>("mcp-code-next"), Qt::LeftButton);  // Allow, without a second factor
  ASSERT_TRUE(waitUntil([&] { return route()->findChild<QWidget*>("totp-required-note")->isVisible(); }));
  EXPECT_FALSE(route()->findChild<VoText*>("mcp-code-error")->isVisible());
  // The card grows with the note: the buttons stay inside it.
  for (const char* name : {"mcp-code-next", "totp-required-enable"}) {
    auto* button = route()->findChild<VoButton*>(name);
    QWidget* card = route()->findChild<QWidget*>("mcp-code")->parentWidget();
    while (card->parentWidget() != route()) card = card->parentWidget();
    EXPECT_TRUE(
        waitUntil([&] { return card->rect().contains(QRect(button->mapTo(card, QPoint(0, 0)), button->size())); }, 2s))
        << name;
  }
  shoot(window.get(), "integrations-code-second-factor");
  // The note's button starts the enrolment above the code dialog; leaving it comes back to "Allow".
  VoModalRoute* codeRoute = route();
  QTest::mouseClick(codeRoute->findChild<VoButton*>("totp-required-enable"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return route() != codeRoute; }));
  route()->pop(false);
  ASSERT_TRUE(waitUntil([&] { return route() == codeRoute; }));
  EXPECT_TRUE(route()->findChild<VoButton*>("mcp-code-next")->isEnabled());
  route()->pop(false);
  ASSERT_TRUE(waitUntil([&] { return route() == nullptr; }));

  click(find(QStringLiteral("connector-revoke-") + gone));
  ASSERT_TRUE(waitUntil([&] { return route() != nullptr; }));
  auto* confirm = route()->findChild<VoButton*>("confirm-ok");
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm, Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return grantRows() == QStringList({kept}); })) << grantRows().join(",").toStdString();
  EXPECT_EQ(server.mcpGrantIdsOf(kEmail), QStringList({kept}));
}

}  // namespace
}  // namespace quorindal::test
