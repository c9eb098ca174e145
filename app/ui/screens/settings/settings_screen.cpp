/*
 * Builds the whole settings page once, as a scrolling column of sections, then keeps it in step
 * with the stored settings, the language and the theme. Controls write to their controllers
 * through callbacks, and the controllers' state comes back through follow() to refresh the
 * controls. Wordings are collected as closures in texts_, which retranslate() runs again for each
 * language change. Reading providers needs a ProviderScope above the screen, so the refreshing
 * steps return early without one and the scroll place waits for showEvent().
 */
#include "ui/screens/settings/settings_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_settings.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/links/remote_access_section.h"
#include "ui/screens/parc/hosts/groups_manager.h"
#include "ui/screens/settings/app_lock_setting_row.h"
#include "ui/screens/settings/integrations_section.h"
#include "ui/screens/settings/integrations_texts.h"
#include "ui/screens/settings/settings_choices.h"
#include "ui/screens/settings/settings_icons.h"
#include "ui/screens/settings/settings_metrics.h"
#include "ui/screens/settings/settings_previews.h"
#include "ui/screens/settings/settings_row.h"
#include "ui/screens/settings/settings_texts.h"
#include "ui/screens/settings/shortcuts_section.h"
#include "ui/screens/settings/theme_gallery.h"
#include "ui/screens/update/about_version.h"
#include "ui/screens/vault/quick_unlock_mode_control.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_fonts.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/scroll_place.h"
#include "ui/widgets/signal_mark.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_inspector.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_select.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// Where the page is scrolled to: the window's, so that the page made for its other layout (a
// narrow window shows its own) opens where the person was.
const Provider<ScrollPlace::Place> settingsPlaceProvider("settingsPlaceProvider", [](ProviderRef&) {
  return std::make_shared<ScrollPlace::Place>();
});

QString tr2(const QWidget* widget, const Text& text) { return AppLocalizations::inEffect(widget).text(text); }

// Looks the controller up at each call, so the callbacks below hold no pointer to it.
SettingsController& settingsOf(const QWidget* widget) { return *ProviderScope::of(widget).read(settingsProvider); }

}  // namespace

SettingsScreen::SettingsScreen(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("settings-screen"));
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);  // the controls on the page take the focus, not the page
  // The page takes the viewport's width, and with the horizontal bar off there is no way to scroll
  // sideways. Rows must therefore wrap, stack or elide to fit a narrow window.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("settings-page"));
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(settings::kPageSide, settings::kPageTop, settings::kPageSide, settings::kPageBottom);
  column_ = new QWidget;
  column_->setMaximumWidth(settings::kPageWidth);
  // The column has the only stretch factor and grows first; the spacers share what remains once it
  // reaches its maximum. In a viewport 1000 wide, 952 lie inside the margins, so the column gets
  // 720 and each side 116.
  centring->addStretch(0);
  centring->addWidget(column_, 1, Qt::AlignTop);
  centring->addStretch(0);
  setWidget(page);
  // This has to follow setWidget(), because QScrollArea turns the page's background filling on
  // when it takes the widget.
  viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);

  auto* lines = new QVBoxLayout(column_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  const auto text = [this](VoText* label, const Text& wording) {
    // The closure keeps a reference to the wording, not a copy, so a Text passed here must live as
    // long as the screen. The same holds for the rows and titles below.
    texts_ << [this, label, &wording] { label->setText(tr2(this, wording)); };
  };
  const auto row = [this, lines](QWidget* control, const Text& wording) {
    // Created without a parent: adding it to the layout gives it to column_, which then owns it
    // together with the control inside.
    auto* labelled = new SettingsRow(control);
    texts_ << [this, labelled, &wording] { labelled->setLabel(tr2(this, wording)); };
    lines->addWidget(labelled);
    return labelled;
  };
  // `text` is captured by reference, so this helper may be used only while the constructor runs.
  // The closures it adds to texts_ hold no such reference.
  const auto note = [&text, lines](const Text& wording) {
    auto* line = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
    voWrapping(line);
    text(line, wording);
    lines->addSpacing(settings::kNoteAbove);
    lines->addWidget(line);
    return line;
  };
  const auto titled = [this, lines](const Text& wording) {
    auto* title = new VoSectionTitle({});
    texts_ << [this, title, &wording] { title->setTitle(tr2(this, wording)); };
    lines->addWidget(title);
  };

  auto* heading = new VoText({}, [](const Vo& vo) {
    VoTextStyle style = vo.type.ui(22, std::nullopt, 600);
    style.lineHeight = 1.2;
    return style;
  });
  text(heading, settings_texts::title);
  lines->addWidget(heading);

  // Theme.
  titled(settings_texts::theme);
  // The labels start empty and are filled by a closure in texts_ further down. They are matched to
  // the values by position, so both lists must keep the order all, light, dark.
  auto* filter = new VoSegmented<ThemeFilter>({ThemeFilter::all, ThemeFilter::light, ThemeFilter::dark},
                                              ThemeFilter::all, {QString(), QString(), QString()});
  filter->setObjectName(QStringLiteral("settings-theme-filter"));
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filter);
  filterRow->addStretch(1);
  lines->addLayout(filterRow);
  lines->addSpacing(settings::kSectionGap);
  // The gallery is not handed the filter control; the filter's choice goes to themeFilterProvider
  // instead.
  lines->addWidget(new ThemeGallery);
  auto* uiFont = new VoSelect<QString>;
  uiFont->setObjectName(QStringLiteral("settings-ui-font"));
  row(uiFont, settings_texts::uiFont);
  auto* uiSpecimen = new FontSpecimen(false);
  lines->addWidget(uiSpecimen);

  // Terminal.
  titled(settings_texts::terminal);
  auto* palette = new VoSelect<QString>;
  palette->setObjectName(QStringLiteral("settings-palette"));
  row(palette, settings_texts::palette);
  auto* monoFont = new VoSelect<QString>;
  monoFont->setObjectName(QStringLiteral("settings-terminal-font"));
  monoFont->setMono(true);
  row(monoFont, settings_texts::font);
  auto* monoSpecimen = new FontSpecimen(true);
  lines->addWidget(monoSpecimen);
  auto* ligatures = new VoSwitch(true, {}, {}, QString());  // texts in the language, below
  ligatures->setObjectName(QStringLiteral("settings-ligatures"));
  lines->addWidget(ligatures);
  auto* size = new VoSelect<int>;
  size->setObjectName(QStringLiteral("settings-terminal-size"));
  size->setMono(true);
  row(size, settings_texts::size);
  lines->addSpacing(settings::kSectionGap);
  auto* preview = new TerminalPreview;
  lines->addWidget(preview);

  // Security.
  titled(settings_texts::security);
  auto* autoLock = new VoSelect<int>;
  autoLock->setObjectName(QStringLiteral("settings-auto-lock"));
  row(autoLock, settings_texts::autoLock);
  lines->addSpacing(settings::kGroupGap);
  auto* quickUnlock = new QuickUnlockModeControl;
  quickUnlock->setObjectName(QStringLiteral("settings-quick-unlock"));
  lines->addWidget(quickUnlock);
  lines->addSpacing(settings::kGroupGap);
  lines->addWidget(new AppLockSettingRow);

  // Sessions.
  titled(settings_texts::sessions);
  // true stands for keeping the session and comes first, so the label for keeping must also come
  // first where the labels are set.
  auto* closing = new VoSegmented<bool>({true, false}, true, {QString(), QString()});
  closing->setObjectName(QStringLiteral("settings-close-behavior"));
  row(closing, settings_texts::whenTabClosed);
  note(settings_texts::keptNote);
  lines->addSpacing(settings::kGroupGap);
  lines->addWidget(new RemoteAccessSection);

  // Parc.
  titled(settings_texts::parc);
  auto* groups = new VoButton(
      {}, [this] { showGroupsManager(this); }, VoButtonVariant::secondary);
  groups->setObjectName(QStringLiteral("settings-groups"));
  groups->setIcon(folderIcon());
  texts_ << [this, groups] { groups->setLabel(tr2(this, settings_texts::manageGroups)); };
  auto* groupsCell = new QWidget;  // the button keeps its own width in the control's column
  auto* groupsLine = new QHBoxLayout(groupsCell);
  groupsLine->setContentsMargins(0, 0, 0, 0);
  groupsLine->addWidget(groups);
  groupsLine->addStretch(1);
  row(groupsCell, settings_texts::groups);
  note(settings_texts::groupsNote);
  lines->addSpacing(settings::kGroupGap);
  auto* editorShortcut = new VoSwitch(true, {}, {}, QString());
  editorShortcut->setObjectName(QStringLiteral("settings-editor-shortcut"));
  lines->addWidget(editorShortcut);

  // Session links.
  titled(settings_texts::sessionLinks);
  auto* ephemeral = new VoSwitch(true, {}, {}, QString());
  ephemeral->setObjectName(QStringLiteral("settings-links-ephemeral"));
  lines->addWidget(ephemeral);
  auto* agentConfirm = new VoSwitch(false, {}, {}, QString());
  agentConfirm->setObjectName(QStringLiteral("settings-links-agent-confirm"));
  lines->addWidget(agentConfirm);

  // Language.
  titled(settings_texts::language);
  auto* language = new VoSelect<QString>;
  language->setObjectName(QStringLiteral("settings-language"));
  row(language, settings_texts::language);

  // Shortcuts.
  titled(settings_texts::shortcuts);
  lines->addWidget(new ShortcutsSection);

  // Integrations.
  titled(integrations_texts::title);
  lines->addWidget(new IntegrationsSection);

  // About.
  titled(settings_texts::about);
  lines->addWidget(new AboutVersion);
  lines->addSpacing(settings::kNoteAbove);
  auto* maker = new VoText(QStringLiteral("Quorindal — made by the Quorindal maintainers · maintainers@quorindal.app"),
                           [](const Vo& vo) { return vo.type.smallMuted(); });
  voWrapping(maker);
  lines->addWidget(maker);
  lines->addSpacing(settings::kNoteAbove);
  auto* licences = new VoLinkButton({}, [] { QApplication::aboutQt(); });
  licences->setObjectName(QStringLiteral("settings-licenses"));
  texts_ << [this, licences] { licences->setLabel(tr2(this, settings_texts::licences)); };
  auto* licenceRow = new QHBoxLayout;
  licenceRow->addWidget(licences);
  licenceRow->addStretch(1);
  lines->addLayout(licenceRow);
  note(settings_texts::bundledFonts);
  lines->addSpacing(settings::kGroupGap);
  auto* mark = new SignalMark(48);
  // The mark holds a plain colour, so it has to be given the muted ink again when the theme
  // changes.
  voWatch(mark, [mark] { mark->setColor(Vo::of(mark).colors.inkMuted); });
  lines->addWidget(mark, 0, Qt::AlignLeft);
  lines->addStretch(1);

  // What each control writes.
  filter->setOnChanged([this](ThemeFilter value) { ProviderScope::of(this).read(themeFilterProvider)->set(value); });
  uiFont->setOnChanged([this](const QString& family) { settingsOf(this).setUiFont(family); });
  palette->setOnChanged([this](const QString& id) { settingsOf(this).setPalette(id); });
  monoFont->setOnChanged([this](const QString& family) { settingsOf(this).setFont(family); });
  ligatures->setOnChanged([this](bool on) { settingsOf(this).setMonoLigatures(on); });
  size->setOnChanged([this](int points) { settingsOf(this).setFontSize(points); });
  autoLock->setOnChanged([this](int minutes) { settingsOf(this).setAutoLock(minutes); });
  closing->setOnChanged([this](bool keep) { settingsOf(this).setCloseKeepsSession(keep); });
  ephemeral->setOnChanged([this](bool on) { settingsOf(this).setLinksEphemeralKeyAllowed(on); });
  agentConfirm->setOnChanged([this](bool on) { settingsOf(this).setLinksAgentConfirm(on); });
  language->setOnChanged([this](const QString& choice) {
    // Nothing here waits for the returned task. The select is brought up to date when the changed
    // settings come back through follow().
    chooseLanguage(settingsOf(this), choice, ProviderScope::of(this).read(engineProvider)->account);
  });
  editorShortcut->setOnChanged(
      [this](bool on) { ProviderScope::of(this).read(deviceSettingsProvider)->setShowEditorShortcut(on); });

  // The items and labels in the current language, and the stored values.
  const auto showSettings = [=, this](const AppSettings& s) {
    if (!ProviderScope::nearest(this)) return;
    const AppLocalizations& l10n = AppLocalizations::inEffect(this);
    const bool touch = Vo::of(this).touch();
    // The filter's value does not come from `s`, so it is read from its own provider here.
    filter->setValue(ProviderScope::of(this).read(themeFilterProvider)->value());

    std::vector<VoMenuItem<QString>> uiItems;
    for (const VoFont& font : uiFonts()) uiItems.push_back({.value = font.family, .label = font.family});
    uiFont->setItems(uiItems);
    // The family is resolved before it is shown, so the select and the specimen both get the
    // family resolveUiFamily() settles on rather than the raw stored value.
    uiFont->setValue(resolveUiFamily(s.uiFontFamily));
    // The ligature flag has no effect on this specimen, since sampleFont() looks at it only for
    // the mono one.
    uiSpecimen->setLook(resolveUiFamily(s.uiFontFamily), true);

    // The first entry names the palette paired with the colours now in effect, so its label can go
    // stale on a theme change even when no setting has changed. The other entries have fixed names
    // and say whether they are dark or light.
    std::vector<VoMenuItem<QString>> paletteItems{
        {.value = QStringLiteral("quorindal"),
         .label =
             l10n.text(settings_texts::matchedToTheme, {{"palette", pairedPaletteFor(Vo::of(this).colors).name}})}};
    for (const VoTerminalPalette& p : terminalPalettes()) {
      paletteItems.push_back(
          {.value = p.id,
           .label = p.name,
           .detail = p.dark ? l10n.text(settings_texts::paletteDark) : l10n.text(settings_texts::paletteLight)});
    }
    palette->setItems(paletteItems);
    palette->setValue(s.terminalPaletteId);

    std::vector<VoMenuItem<QString>> monoItems;
    // At touch density the list leaves out the system fonts. A stored system family is still
    // passed to the select, the specimen and the preview as it is, and the setting is not altered.
    for (const VoFont& font : terminalFontChoices(touch)) {
      monoItems.push_back(
          {.value = font.family,
           .label = font.family,
           .detail = font.builtIn ? l10n.text(settings_texts::fontBundled) : l10n.text(settings_texts::fontSystem)});
    }
    monoFont->setItems(monoItems);
    monoFont->setValue(s.terminalFontFamily);
    monoSpecimen->setLook(s.terminalFontFamily, s.monoLigatures);
    // Hidden for a font without ligatures, but the stored choice is left alone, so it applies
    // again when a font that has them is picked.
    ligatures->setVisible(monoFontHasLigatures(s.terminalFontFamily));
    ligatures->setValue(s.monoLigatures);

    std::vector<VoMenuItem<int>> sizeItems;
    for (const int points : terminalSizeChoices()) {
      sizeItems.push_back({.value = points, .label = QString::number(points) + QStringLiteral(" px")});
    }
    size->setItems(sizeItems);
    const std::optional<int> sizeChoice = terminalSizeChoiceOf(s.terminalFontSize);
    // A stored size that is not offered, such as 13.5, gives an empty choice here. The preview
    // below still receives the exact stored size.
    size->setValue(sizeChoice);
    preview->setLook(s.terminalPaletteId, s.terminalFontFamily, s.terminalFontSize);

    std::vector<VoMenuItem<int>> lockItems;
    for (const int minutes : autoLockChoices()) {
      // The value 0 gets the wording for never; any other value is put into the minutes wording,
      // so 15 passes "15" as its argument.
      lockItems.push_back(
          {.value = minutes,
           .label = minutes == 0 ? l10n.text(settings_texts::neverLock)
                                 : l10n.text(settings_texts::afterMinutes, {{"minutes", QString::number(minutes)}})});
    }
    autoLock->setItems(lockItems);
    autoLock->setValue(s.autoLockMinutes);

    // The button is full-sized at touch density only. As `touch` is read on each run, a change of
    // density reaches it through the theme watch.
    groups->setSmall(!touch);
    closing->setValue(s.closeKeepsSession);
    ephemeral->setValue(s.linksEphemeralKeyAllowed);
    agentConfirm->setValue(s.linksAgentConfirm);

    // Each language is named in its own words, so that it can be found whatever language the page
    // is in; only the system entry is translated. The values must stay the codes that
    // chooseLanguage() and languageChoiceOf() use.
    language->setItems({{.value = QStringLiteral("system"), .label = l10n.text(settings_texts::systemLanguage)},
                        {.value = QStringLiteral("fr"), .label = QStringLiteral("Français")},
                        {.value = QStringLiteral("en"), .label = QStringLiteral("English")}});
    language->setValue(languageChoiceOf(s));
  };
  // A change made on this page comes back the same way as one made elsewhere, so the controls and
  // previews show the stored state.
  follow(this, settingsProvider, &SettingsController::state, showSettings);
  follow(this, themeFilterProvider, [filter](ThemeFilter value) { filter->setValue(value); });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state,
         [editorShortcut](const DeviceSettings& device) { editorShortcut->setValue(device.showEditorShortcut); });

  // Texts that depend on the language only.
  texts_ << [=, this] {
    const AppLocalizations& l10n = AppLocalizations::inEffect(this);
    filter->setLabels({l10n.text(settings_texts::filterAll), l10n.text(settings_texts::filterLight),
                       l10n.text(settings_texts::filterDark)});
    closing->setLabels({l10n.text(settings_texts::keepSession), l10n.text(settings_texts::terminateSession)});
    ligatures->setTexts(l10n.text(settings_texts::ligatures), l10n.text(settings_texts::ligaturesDetail));
    editorShortcut->setTexts(l10n.text(settings_texts::editorShortcut),
                             l10n.text(settings_texts::editorShortcutDetail));
    ephemeral->setTexts(l10n.text(settings_texts::ephemeralKey), l10n.text(settings_texts::ephemeralKeyDetail));
    agentConfirm->setTexts(l10n.text(settings_texts::agentConfirm), l10n.text(settings_texts::agentConfirmDetail));
  };
  // Both steps are needed: retranslate() renews the labels, titles and notes, while showSettings()
  // rebuilds the menu entries, whose words are translated as well.
  followLanguage(this, [this, showSettings](const AppLocalizations&) {
    if (!ProviderScope::nearest(this)) return;  // shown once the screen is under the window
    retranslate();
    showSettings(ProviderScope::of(this).read(settingsProvider)->settings());
  });
  // The theme decides the paired palette's name, the fonts offered and the button size, so a theme
  // or density change reruns showSettings with unchanged settings. The wordings in texts_ are not
  // touched.
  voWatch(this, [this, showSettings] {
    if (ProviderScope::nearest(this)) showSettings(ProviderScope::of(this).read(settingsProvider)->settings());
  });
  // Fills in the texts at once if the parent already lies under a provider scope; otherwise it
  // returns without doing anything.
  retranslate();
}

void SettingsScreen::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // Created once, at the first show with a provider scope above the screen. Later shows keep the
  // same object, so hiding and showing the page does not attach a second one.
  if (!place_ && ProviderScope::nearest(this)) {
    place_ = new ScrollPlace(this, column_, ProviderScope::of(this).read(settingsPlaceProvider));
  }
}

void SettingsScreen::retranslate() {
  if (!ProviderScope::nearest(this)) return;
  // The closures hold plain pointers to widgets under column_, so a widget that has an entry in
  // texts_ must not be deleted before the screen.
  for (const auto& apply : texts_) apply();
}

}  // namespace quorindal
