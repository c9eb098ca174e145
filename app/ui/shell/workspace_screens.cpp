/*
 * Holds one table with a row per kind of workspace target and answers the shell's questions from
 * it. A target is a variant: std::visit finds its alternative, rowOf() picks the matching row at
 * compile time, and the row's function pointers make the screen or the title. The lists for the
 * rail, the palette and the shortcuts come from eachRow(), so the order of the table is their
 * order. The page helpers above the table put a screen on an opaque backdrop, made first so that
 * the screen has a parent in the host's tree.
 */
#include "ui/shell/workspace_screens.h"

#include "ui/shell/rail_account_entry.h"

#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/app/device_settings.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/browser/browser_actions.h"
#include "ui/screens/browser/browser_screen.h"
#include "ui/screens/browser/browser_texts.h"
#include "ui/screens/data/data_screen.h"
#include "ui/screens/data/data_texts.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_session_view.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/session/phone/phone_sessions_page.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/vault/vault_screen.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/shell_texts.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_paint.h"
#include "vault/vault_repository.h"

#include <QPainter>
#include <QVBoxLayout>

#include <tuple>

namespace quorindal {
namespace {

// Lays `content` over the whole of `widget`.
void fill(QWidget* widget, QWidget* content) {
  // The layout belongs to `widget`, and adding `content` makes it a child of `widget` as well. A
  // screen built without a parent gets its owner here.
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
}

// A screen of the top layer: it hides the terminals below behind the background colour.
class TargetBackdrop : public QWidget {
 public:
  explicit TargetBackdrop(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    voWatch(this);
  }

 protected:
  // Fills the whole rectangle, since a plain child widget paints no background of its own and the
  // terminals would show through.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Vo::of(this).colors.background);
  }
};

// The screens read the state as they are made: each is made under its backdrop, inside `host`.
QWidget* parcPage(WidthClass widthClass, QWidget* host) {
  auto* backdrop = new TargetBackdrop(QStringLiteral("parc"), host);
  fill(backdrop, new ParcScreen(widthClass, backdrop));
  return backdrop;
}

QWidget* vaultPage(QWidget* host) {
  auto* backdrop = new TargetBackdrop(QStringLiteral("vault"), host);
  fill(backdrop, new VaultScreen(backdrop));
  return backdrop;
}

QWidget* settingsPage(QWidget* host) {
  auto* backdrop = new TargetBackdrop(QStringLiteral("settings"), host);
  // SettingsScreen is the one screen here built without a parent; fill() puts it under the
  // backdrop.
  fill(backdrop, new SettingsScreen);
  return backdrop;
}

// The connection id comes straight from the target and may be none; the choice of what to show
// then is left to DataScreen.
QWidget* dataPage(const std::optional<QString>& connectionId, QWidget* host) {
  auto* backdrop = new TargetBackdrop(QStringLiteral("data"), host);
  fill(backdrop, new DataScreen(connectionId, backdrop));
  return backdrop;
}

QWidget* editorPage(const EditorTarget& target, QWidget* host) {
  auto* backdrop = new TargetBackdrop(QStringLiteral("screen"), host);
  fill(backdrop, new EditorSessionView(target.id, backdrop));
  return backdrop;
}

QWidget* browserPage(QWidget* host) {
  auto* backdrop = new TargetBackdrop(QStringLiteral("browser"), host);
  fill(backdrop, new BrowserScreen(backdrop));
  return backdrop;
}

// The rail opens the browser as every other screen does: its saved tabs come back first.
void openBrowserIn(ProviderContainer& state) { ignoringFailure(openBrowserPage(state)); }

// The editor, data and browser entries are shown while this device's setting asks for them.
bool editorShortcutShown(ProviderContainer& state) {
  return state.read(deviceSettingsProvider)->state().value().showEditorShortcut;
}

// A kind whose screen this build does not have yet shows only the background.
template <class Target>
QWidget* backdropOnly(const Target&, WidthClass, QWidget* host) {
  return new TargetBackdrop(QStringLiteral("screen"), host);
}

// The text is a template argument, not a captured value, because a row stores its title as a plain
// function pointer and a capturing lambda does not convert to one. The unnamed target gives the
// signature the row asks for.
template <const Text& text, class Target>
QString plainTitle(const AppLocalizations& l10n, const Target&) {
  return l10n.text(text);
}

// The switch has no default, so a compiler that checks enum switches can point out a new status.
// The empty string after it is reached only by a value outside the four cases.
QString vaultStatusText(const AppLocalizations& l10n, VaultStatus status) {
  switch (status) {
    case VaultStatus::uninitialized:
      return l10n.text(shell_texts::railNoVault);
    case VaultStatus::locked:
      return l10n.text(shell_texts::railVaultLocked);
    case VaultStatus::unlocking:
      return l10n.text(shell_texts::railUnlocking);
    case VaultStatus::unlocked:
      return l10n.text(shell_texts::railVaultUnlocked);
  }
  return {};
}

// The vault's entry says whether the vault is open, in its icon, its subtitle and its hint.
void decorateVaultEntry(RailFixedEntry& entry, const AppLocalizations& l10n, ProviderContainer& state) {
  // Reads the status at the time of the call and keeps nothing, so the entry is only as fresh as
  // the last call. The vault's row sets no hint of its own; it comes from here.
  const VaultStatus status = state.read(vaultProvider)->status().value();
  const QString text = vaultStatusText(l10n, status);
  // The open lock stands for `unlocked` alone: while the vault is still unlocking, the icon stays
  // closed and only the text changes.
  entry.setIcon(shellIcon(status == VaultStatus::unlocked ? ShellIcon::lockOpen : ShellIcon::lockClosed));
  entry.setSubtitle(text);
  entry.setHint(text);
}

// One row per `WorkspaceTarget` alternative, in the variant's order: the tuple cannot be made
// with a row missing.
template <class Variant>
struct RowsOf;
// Unpacks the variant's alternatives into one WorkspaceScreen each: variant<A, B> gives
// tuple<WorkspaceScreen<A>, WorkspaceScreen<B>>. An alternative added to the variant thus asks for
// a new row at the same position in the table below.
template <class... Targets>
struct RowsOf<std::variant<Targets...>> {
  using type = std::tuple<WorkspaceScreen<Targets>...>;
};
using ScreenRows = RowsOf<WorkspaceTarget>::type;

// The table is built on the first call and is constant and shared from then on. Its functions are
// plain pointers or lambdas without captures, so a row holds no widget or state; all they need is
// passed in. Fields a row leaves out keep their defaults, null or none, and the readers below take
// that as "has no such thing". The exception is `title`, which is called without a test and must
// be set in each row.
const ScreenRows& rows() {
  static const ScreenRows table{
      WorkspaceScreen<SessionTarget>{
          .name = QStringLiteral("session"),
          .make = nullptr,
          .title = &plainTitle<shell_texts::sessions, SessionTarget>,
          .phoneTab = PhoneTab::sessions,
          .phonePage = [](QWidget* host) -> QWidget* { return new PhoneSessionsPage(host); },
      },
      WorkspaceScreen<EditorTarget>{
          .name = QStringLiteral("screen"),
          .make = [](const EditorTarget& t, WidthClass, QWidget* host) { return editorPage(t, host); },
          .title = &plainTitle<shell_texts::editor, EditorTarget>,
          .rail = ScreenRailEntry{.key = QStringLiteral("rail-editor"),
                                  .place = RailPlace::top,
                                  .icon = ShellIcon::code,
                                  .label = &shell_texts::editor,
                                  .hint = &editor_texts::railHint,
                                  .open = [](NavController& nav) { nav.openEditor(); },
                                  .openIn = &openEditorShortcut,
                                  .shown = &editorShortcutShown},
      },
      WorkspaceScreen<DataTarget>{
          .name = QStringLiteral("data"),
          .make = [](const DataTarget& target, WidthClass, QWidget* host) { return dataPage(target.id, host); },
          .title = &plainTitle<shell_texts::data, DataTarget>,
          .rail = ScreenRailEntry{.key = QStringLiteral("rail-data"),
                                  .place = RailPlace::top,
                                  .icon = ShellIcon::server,
                                  .label = &shell_texts::data,
                                  .hint = &data_texts::railHint,
                                  .open = [](NavController& nav) { nav.openData(); },
                                  .shown = &editorShortcutShown},
      },
      WorkspaceScreen<ParcTarget>{
          .name = QStringLiteral("parc"),
          .make = [](const ParcTarget&, WidthClass widthClass, QWidget* host) { return parcPage(widthClass, host); },
          .title =
              [](const AppLocalizations& l10n, const ParcTarget& target) {
                // The one title that depends on the target's content: the section's label is put
                // into the text, so the title changes when the section does though the screen's
                // kind stays the same.
                return l10n.text(shell_texts::librarySection, {{"section", sectionLabel(l10n, target.section)}});
              },
          .phoneTab = PhoneTab::parc,
          .phonePage = [](QWidget* host) { return parcPage(WidthClass::narrow, host); },
          .rail = ScreenRailEntry{.key = QStringLiteral("rail-parc"),
                                  .place = RailPlace::top,
                                  .icon = ShellIcon::grid,
                                  .label = &shell_texts::library,
                                  .hint = &shell_texts::libraryHint,
                                  // The section shown last, else the hosts.
                                  .open = [](NavController& nav) { nav.openParc(); }},
          .palette = ScreenCommand{&shell_texts::openLibrary, [](NavController& nav) { nav.openParc(); }},
          .shortcut = ScreenShortcut{AppAction::openParc, [](NavController& nav) { nav.openParc(ParcSection::hosts); }},
      },
      WorkspaceScreen<VaultTarget>{
          .name = QStringLiteral("vault"),
          .make = [](const VaultTarget&, WidthClass, QWidget* host) { return vaultPage(host); },
          .title = &plainTitle<shell_texts::vault, VaultTarget>,
          .phoneTab = PhoneTab::vault,
          .phonePage = &vaultPage,
          .rail = ScreenRailEntry{.key = QStringLiteral("rail-vault"),
                                  .place = RailPlace::bottom,
                                  .icon = ShellIcon::lockClosed,
                                  .label = &shell_texts::vault,
                                  .open = [](NavController& nav) { nav.openVault(); },
                                  .decorate = &decorateVaultEntry},
      },
      WorkspaceScreen<SettingsTarget>{
          .name = QStringLiteral("settings"),
          .make = [](const SettingsTarget&, WidthClass, QWidget* host) { return settingsPage(host); },
          .title = &plainTitle<shell_texts::settings, SettingsTarget>,
          .phoneTab = PhoneTab::settings,
          .phonePage = &settingsPage,
          .rail = ScreenRailEntry{.key = QStringLiteral("rail-settings"),
                                  .place = RailPlace::bottom,
                                  .icon = ShellIcon::sliders,
                                  .label = &shell_texts::settings,
                                  .hint = &shell_texts::settings,
                                  .open = [](NavController& nav) { nav.openSettings(); }},
          .palette = ScreenCommand{&shell_texts::openSettings, [](NavController& nav) { nav.openSettings(); }},
          .shortcut = ScreenShortcut{AppAction::settings, [](NavController& nav) { nav.openSettings(); }},
      },
      WorkspaceScreen<BrowserTarget>{
          .name = QStringLiteral("browser"),
          .make = [](const BrowserTarget&, WidthClass, QWidget* host) { return browserPage(host); },
          .title = &plainTitle<shell_texts::browser, BrowserTarget>,
          .rail = ScreenRailEntry{.key = QStringLiteral("rail-browser"),
                                  .place = RailPlace::top,
                                  .icon = ShellIcon::globe,
                                  .label = &shell_texts::browser,
                                  .hint = &browser_texts::railHint,
                                  .open = [](NavController& nav) { nav.openBrowser(); },
                                  .openIn = &openBrowserIn,
                                  .shown = &editorShortcutShown},
      },
  };
  return table;
}

// Looks the row up by its type, not by an index. std::get accepts this only when the type occurs
// once in the tuple, so a variant that listed the same alternative twice would not compile here.
template <class Target>
const WorkspaceScreen<Target>& rowOf() {
  return std::get<WorkspaceScreen<Target>>(rows());
}

// Calls `visit` with each row, in the table's order.
template <class F>
void eachRow(F&& visit) {
  // The fold over the comma operator runs strictly from left to right, which is what makes the
  // table's order hold. `visit` is instantiated for each row type, so it has to be a generic
  // callable, and it cannot stop the walk early.
  std::apply([&visit](const auto&... row) { (visit(row), ...); }, rows());
}

}  // namespace

QWidget* screenFor(const WorkspaceTarget& target, WidthClass widthClass, QWidget* host) {
  // The return type is spelled out because the branches return different pointer types once a
  // screen has a class of its own, and std::visit needs one type for all alternatives.
  return std::visit(
      [widthClass, host](const auto& t) -> QWidget* {
        // `t` is a const reference; decay strips that down to the bare target type the rows are
        // keyed by.
        const auto& row = rowOf<std::decay_t<decltype(t)>>();
        if (row.make) return row.make(t, widthClass, host);
        // Reached by the session row, whose `make` is null. The plain QWidget paints nothing, so
        // the terminals below stay visible, and it still carries the row's name like the other
        // screens.
        auto* empty = new QWidget(host);
        empty->setObjectName(row.name);
        return empty;
      },
      target);
}

QString screenNameFor(const WorkspaceTarget& target) {
  // Reads the name without making a widget. For most kinds it matches the name of the backdrop,
  // which the page helpers spell out again: a rename has to be made in both places.
  return std::visit([](const auto& t) { return rowOf<std::decay_t<decltype(t)>>().name; }, target);
}

QWidget* pageFor(PhoneTab tab, QWidget* host) {
  QWidget* page = nullptr;
  eachRow([&](const auto& row) {
    // The walk goes on after a match, so `!page` keeps the first page found and stops a second one
    // from being made under `host` and left there. A row with a tab but no page function is passed
    // over.
    if (!page && row.phoneTab == tab && row.phonePage) page = row.phonePage(host);
  });
  // A tab that no row serves gets a bare backdrop named "page", so the caller never receives null.
  return page ? page : new TargetBackdrop(QStringLiteral("page"), host);
}

QString workspaceTitle(const AppLocalizations& l10n, const WorkspaceTarget& target) {
  // The target goes in along with the language because a title may depend on its content, as the
  // library's does.
  return std::visit([&l10n](const auto& t) { return rowOf<std::decay_t<decltype(t)>>().title(l10n, t); }, target);
}

// Gathers the rail's entries of both places in one list: editor, data, parc, vault, account,
// settings, browser. The `shown` test is not applied here but travels with the entry, so hidden
// entries are in the list too and the reader has to ask.
QList<WorkspaceRailEntry> workspaceRailEntries() {
  QList<WorkspaceRailEntry> entries;
  eachRow([&entries](const auto& row) {
    using Target = typename std::decay_t<decltype(row)>::TargetType;
    if (row.rail) {
      // The test has no captures, so it converts to the function pointer in WorkspaceRailEntry;
      // the target type is fixed when the lambda is instantiated for the row. For the vault's row
      // it is true for a VaultTarget and false for the rest.
      entries.append({*row.rail, [](const WorkspaceTarget& target) { return std::holds_alternative<Target>(target); }});
      // The account has no screen of its own: its entry stands under the vault's.
      if (row.rail->key == QLatin1String("rail-vault")) entries.append(railAccountEntry());
    }
  });
  return entries;
}

// Rows without a palette command are left out; as the table stands, the library's command comes
// first and the settings' second.
QList<ScreenCommand> workspaceCommands() {
  QList<ScreenCommand> commands;
  eachRow([&commands](const auto& row) {
    if (row.palette) commands.append(*row.palette);
  });
  return commands;
}

// The step of a shortcut may differ from the rail's for the same screen: the library's shortcut
// asks for the hosts section, while its rail entry names no section.
std::vector<ScreenShortcut> workspaceShortcuts() {
  std::vector<ScreenShortcut> shortcuts;
  eachRow([&shortcuts](const auto& row) {
    if (row.shortcut) shortcuts.push_back(*row.shortcut);
  });
  return shortcuts;
}

}  // namespace quorindal
