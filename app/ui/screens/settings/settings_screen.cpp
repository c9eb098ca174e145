#include "ui/screens/settings/settings_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/language_binding.h"
#include "ui/app/app_settings.h"
#include "ui/app/device_settings.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/settings/settings_choices.h"
#include "ui/screens/settings/settings_previews.h"
#include "ui/screens/settings/settings_row.h"
#include "ui/screens/settings/shortcuts_section.h"
#include "ui/screens/settings/theme_gallery.h"
#include "ui/screens/update/about_version.h"
#include "ui/theme/terminal_palettes.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_fonts.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/signal_mark.h"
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

constexpr int kPageWidth = 720;

// A text function of the current catalogue: choose(english, french).
QString tr2(const QWidget* widget, const char* english, const char* french) {
  return AppLocalizations::of(widget).choose(QString::fromUtf8(english), QString::fromUtf8(french));
}

SettingsController& settingsOf(const QWidget* widget) { return *ProviderScope::of(widget).read(settingsProvider); }

}  // namespace

SettingsScreen::SettingsScreen(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("settings-screen"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("settings-page"));
  auto* centring = new QHBoxLayout(page);
  centring->setContentsMargins(24, 16, 24, 48);
  column_ = new QWidget;
  column_->setMaximumWidth(kPageWidth);
  centring->addStretch(0);
  centring->addWidget(column_, 1, Qt::AlignTop);
  centring->addStretch(0);
  setWidget(page);
  viewport()->setAutoFillBackground(false);
  page->setAutoFillBackground(false);

  auto* lines = new QVBoxLayout(column_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  const auto text = [this](VoText* label, const char* english, const char* french) {
    texts_ << [this, label, english, french] { label->setText(tr2(this, english, french)); };
  };
  const auto row = [this, lines](QWidget* control, const char* english, const char* french) {
    auto* labelled = new SettingsRow(control);
    texts_ << [this, labelled, english, french] { labelled->setLabel(tr2(this, english, french)); };
    lines->addWidget(labelled);
    return labelled;
  };
  const auto note = [&text, lines](const char* english, const char* french) {
    auto* line = new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); });
    voWrapping(line);
    text(line, english, french);
    lines->addSpacing(4);
    lines->addWidget(line);
    return line;
  };
  const auto titled = [this, lines](const char* english, const char* french) {
    auto* title = new VoSectionTitle({});
    texts_ << [this, title, english, french] { title->setTitle(tr2(this, english, french)); };
    lines->addWidget(title);
  };

  auto* heading = new VoText({}, [](const Vo& vo) {
    VoTextStyle style = vo.type.ui(22, std::nullopt, 600);
    style.lineHeight = 1.2;
    return style;
  });
  text(heading, "Settings", "Réglages");
  lines->addWidget(heading);

  // Theme.
  titled("Theme", "Thème");
  auto* filter = new VoSegmented<ThemeFilter>({ThemeFilter::all, ThemeFilter::light, ThemeFilter::dark},
                                              ThemeFilter::all, {QString(), QString(), QString()});
  filter->setObjectName(QStringLiteral("settings-theme-filter"));
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filter);
  filterRow->addStretch(1);
  lines->addLayout(filterRow);
  lines->addSpacing(12);
  lines->addWidget(new ThemeGallery);
  auto* uiFont = new VoSelect<QString>;
  uiFont->setObjectName(QStringLiteral("settings-ui-font"));
  row(uiFont, "Interface font", "Police de l'interface");
  auto* uiSpecimen = new FontSpecimen(false);
  lines->addWidget(uiSpecimen);

  // Terminal.
  titled("Terminal", "Terminal");
  auto* palette = new VoSelect<QString>;
  palette->setObjectName(QStringLiteral("settings-palette"));
  row(palette, "Palette", "Palette");
  auto* monoFont = new VoSelect<QString>;
  monoFont->setObjectName(QStringLiteral("settings-terminal-font"));
  monoFont->setMono(true);
  row(monoFont, "Font", "Police");
  auto* monoSpecimen = new FontSpecimen(true);
  lines->addWidget(monoSpecimen);
  auto* ligatures = new VoSwitch(true, {}, {}, QString());  // texts in the language, below
  ligatures->setObjectName(QStringLiteral("settings-ligatures"));
  lines->addWidget(ligatures);
  auto* size = new VoSelect<int>;
  size->setObjectName(QStringLiteral("settings-terminal-size"));
  size->setMono(true);
  row(size, "Size", "Taille");
  lines->addSpacing(12);
  auto* preview = new TerminalPreview;
  lines->addWidget(preview);

  // Security.
  titled("Security", "Sécurité");
  auto* autoLock = new VoSelect<int>;
  autoLock->setObjectName(QStringLiteral("settings-auto-lock"));
  row(autoLock, "Auto lock", "Verrouillage automatique");

  // Sessions.
  titled("Sessions", "Sessions");
  auto* closing = new VoSegmented<bool>({true, false}, true, {QString(), QString()});
  closing->setObjectName(QStringLiteral("settings-close-behavior"));
  row(closing, "When a tab is closed", "À la fermeture d'un onglet");
  note(
      "A kept session stays attachable from \"Kept sessions\", even after a crash; \"Terminate session\" stays in "
      "the tab menu.",
      "Une session conservée reste rattachable depuis « Sessions conservées », même après un plantage ; « Terminer "
      "la session » reste disponible dans le menu de l'onglet.");

  // Parc.
  titled("Parc", "Parc");
  auto* editorShortcut = new VoSwitch(true, {}, {}, QString());
  editorShortcut->setObjectName(QStringLiteral("settings-editor-shortcut"));
  lines->addWidget(editorShortcut);

  // Session links.
  titled("Session links", "Liaisons de session");
  auto* ephemeral = new VoSwitch(true, {}, {}, QString());
  ephemeral->setObjectName(QStringLiteral("settings-links-ephemeral"));
  lines->addWidget(ephemeral);
  auto* agentConfirm = new VoSwitch(false, {}, {}, QString());
  agentConfirm->setObjectName(QStringLiteral("settings-links-agent-confirm"));
  lines->addWidget(agentConfirm);

  // Language.
  titled("Language", "Langue");
  auto* language = new VoSelect<QString>;
  language->setObjectName(QStringLiteral("settings-language"));
  row(language, "Language", "Langue");

  // Shortcuts.
  titled("Shortcuts", "Raccourcis");
  lines->addWidget(new ShortcutsSection);

  // About.
  titled("About", "À propos");
  lines->addWidget(new AboutVersion);
  lines->addSpacing(4);
  auto* maker = new VoText(QStringLiteral("Quorindal — made by the Quorindal maintainers · maintainers@quorindal.app"),
                           [](const Vo& vo) { return vo.type.smallMuted(); });
  voWrapping(maker);
  lines->addWidget(maker);
  lines->addSpacing(4);
  auto* licences = new VoLinkButton({}, [] { QApplication::aboutQt(); });
  licences->setObjectName(QStringLiteral("settings-licenses"));
  texts_ << [this, licences] {
    licences->setLabel(tr2(this, "Licences and third-party components", "Licences et composants tiers"));
  };
  auto* licenceRow = new QHBoxLayout;
  licenceRow->addWidget(licences);
  licenceRow->addStretch(1);
  lines->addLayout(licenceRow);
  note("Geist and JetBrains Mono are bundled under the OFL license.",
       "Geist et JetBrains Mono sont embarquées sous licence OFL.");
  lines->addSpacing(8);
  auto* mark = new SignalMark(48);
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
  language->setOnChanged([this](const QString& choice) { chooseLanguage(settingsOf(this), choice); });
  editorShortcut->setOnChanged(
      [this](bool on) { ProviderScope::of(this).read(deviceSettingsProvider)->setShowEditorShortcut(on); });

  // The items and labels in the current language, and the stored values.
  const auto showSettings = [=, this](const AppSettings& s) {
    if (!ProviderScope::nearest(this)) return;
    const AppLocalizations& l10n = AppLocalizations::of(this);
    const bool touch = Vo::of(this).touch();
    filter->setValue(ProviderScope::of(this).read(themeFilterProvider)->value());

    std::vector<VoMenuItem<QString>> uiItems;
    for (const VoFont& font : uiFonts()) uiItems.push_back({.value = font.family, .label = font.family});
    uiFont->setItems(uiItems);
    uiFont->setValue(resolveUiFamily(s.uiFontFamily));
    uiSpecimen->setLook(resolveUiFamily(s.uiFontFamily), true);

    std::vector<VoMenuItem<QString>> paletteItems{
        {.value = QStringLiteral("quorindal"),
         .label = l10n.choose(QStringLiteral("Matched to the theme"), QStringLiteral("Assortie au thème")) +
                  QStringLiteral(" (") + pairedPaletteFor(Vo::of(this).colors).name + QLatin1Char(')')}};
    for (const VoTerminalPalette& p : terminalPalettes()) {
      paletteItems.push_back({.value = p.id,
                              .label = p.name,
                              .detail = p.dark ? l10n.choose(QStringLiteral("dark"), QStringLiteral("sombre"))
                                               : l10n.choose(QStringLiteral("light"), QStringLiteral("clair"))});
    }
    palette->setItems(paletteItems);
    palette->setValue(s.terminalPaletteId);

    std::vector<VoMenuItem<QString>> monoItems;
    for (const VoFont& font : terminalFontChoices(touch)) {
      monoItems.push_back({.value = font.family,
                           .label = font.family,
                           .detail = font.builtIn ? l10n.choose(QStringLiteral("Bundled"), QStringLiteral("Embarquées"))
                                                  : l10n.choose(QStringLiteral("System (desktop)"),
                                                                QStringLiteral("Système (ordinateur)"))});
    }
    monoFont->setItems(monoItems);
    monoFont->setValue(s.terminalFontFamily);
    monoSpecimen->setLook(s.terminalFontFamily, s.monoLigatures);
    ligatures->setVisible(monoFontHasLigatures(s.terminalFontFamily));
    ligatures->setValue(s.monoLigatures);

    std::vector<VoMenuItem<int>> sizeItems;
    for (const int points : terminalSizeChoices()) {
      sizeItems.push_back({.value = points, .label = QString::number(points) + QStringLiteral(" px")});
    }
    size->setItems(sizeItems);
    const std::optional<int> sizeChoice = terminalSizeChoiceOf(s.terminalFontSize);
    size->setValue(sizeChoice);
    preview->setLook(s.terminalPaletteId, s.terminalFontFamily, s.terminalFontSize);

    std::vector<VoMenuItem<int>> lockItems;
    for (const int minutes : autoLockChoices()) {
      lockItems.push_back({.value = minutes,
                           .label = minutes == 0 ? l10n.choose(QStringLiteral("Never"), QStringLiteral("Jamais"))
                                                 : l10n.choose(QStringLiteral("After %1 min in background"),
                                                               QStringLiteral("Après %1 min en arrière-plan"))
                                                       .arg(minutes)});
    }
    autoLock->setItems(lockItems);
    autoLock->setValue(s.autoLockMinutes);

    closing->setValue(s.closeKeepsSession);
    ephemeral->setValue(s.linksEphemeralKeyAllowed);
    agentConfirm->setValue(s.linksAgentConfirm);

    language->setItems({{.value = QStringLiteral("system"),
                         .label = l10n.choose(QStringLiteral("System language"), QStringLiteral("Langue du système"))},
                        {.value = QStringLiteral("fr"), .label = QStringLiteral("Français")},
                        {.value = QStringLiteral("en"), .label = QStringLiteral("English")}});
    language->setValue(languageChoiceOf(s));
  };
  follow(this, settingsProvider, &SettingsController::state, showSettings);
  follow(this, themeFilterProvider, [filter](ThemeFilter value) { filter->setValue(value); });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state,
         [editorShortcut](const DeviceSettings& device) { editorShortcut->setValue(device.showEditorShortcut); });

  // Texts that depend on the language only.
  texts_ << [=, this] {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    filter->setLabels({l10n.choose(QStringLiteral("All"), QStringLiteral("Tous")),
                       l10n.choose(QStringLiteral("Light"), QStringLiteral("Clairs")),
                       l10n.choose(QStringLiteral("Dark"), QStringLiteral("Sombres"))});
    closing->setLabels({l10n.choose(QStringLiteral("Keep the session on the server"),
                                    QStringLiteral("Conserver la session sur le serveur")),
                        l10n.choose(QStringLiteral("Terminate the session"), QStringLiteral("Terminer la session"))});
    ligatures->setTexts(
        l10n.choose(QStringLiteral("Programming ligatures"), QStringLiteral("Ligatures de programmation")),
        l10n.choose(QStringLiteral("Editor and technical data; the terminal grid never ligates."),
                    QStringLiteral("Éditeur et données techniques ; la grille du terminal n'en affiche jamais.")));
    editorShortcut->setTexts(l10n.choose(QStringLiteral("“Editor” shortcut in the side rail"),
                                         QStringLiteral("Raccourci « Éditeur » dans la barre latérale")),
                             l10n.choose(QStringLiteral("Opens the last editor session, or creates one."),
                                         QStringLiteral("Ouvre la dernière session éditeur, ou en crée une.")));
    ephemeral->setTexts(
        l10n.choose(QStringLiteral("Allow links with an ephemeral key"),
                    QStringLiteral("Autoriser les liaisons par clé éphémère")),
        l10n.choose(QStringLiteral("Without a vault key accepted by the target, a throwaway key is installed on the "
                                   "target with an expiry, and its private half sits on the source for the session."),
                    QStringLiteral("Sans clé du coffre acceptée par la cible, une clé jetable est installée sur la "
                                   "cible avec expiration, et sa moitié privée est déposée sur la source le temps de "
                                   "la session.")));
    agentConfirm->setTexts(
        l10n.choose(QStringLiteral("Always ask before an agent forwarding signature"),
                    QStringLiteral("Toujours demander confirmation pour le transfert d'agent")),
        l10n.choose(QStringLiteral("Every signature the source requests with a vault key waits for your approval."),
                    QStringLiteral("Chaque signature demandée par la source avec une clé du coffre attend votre "
                                   "accord.")));
  };
  followLanguage(this, [this, showSettings](const AppLocalizations&) {
    retranslate();
    showSettings(ProviderScope::of(this).read(settingsProvider)->settings());
  });
  voWatch(this, [this, showSettings] {
    if (ProviderScope::nearest(this)) showSettings(ProviderScope::of(this).read(settingsProvider)->settings());
  });
  retranslate();
}

void SettingsScreen::retranslate() {
  if (!ProviderScope::nearest(this)) return;
  for (const auto& apply : texts_) apply();
}

}  // namespace quorindal
