/*
 * Turns a bindable action or a shortcut group into the name shown to the user. Each switch picks
 * one constant that holds the English and French wordings, and the localization object passed in
 * returns the one for its language. Nothing is cached, so a caller that keeps the returned string
 * has to ask again after a language change. The shortcut list uses the action names both for its
 * rows and for naming the actions a row clashes with.
 */
#include "ui/screens/settings/shortcut_labels.h"

#include "l10n/app_localizations.h"

namespace quorindal {
namespace {

// These constants sit in an unnamed namespace because only the two functions below use them. That
// also lets short names such as kEditor or kData exist here without colliding with the same names
// in another source file.
const Text kShortcutPalette{"shortcut.palette", "Command field", "Champ de commande"};
const Text kOpenParc{"shortcut.openParc", "Open the Library", "Ouvrir le Parc"};
const Text kNewLocalTerminal{"shortcut.newLocalTerminal", "Local terminal", "Terminal local"};
const Text kCloseSession{"shortcut.closeSession", "Close session", "Fermer la session"};
const Text kNextSession{"shortcut.nextSession", "Next session", "Session suivante"};
const Text kPrevSession{"shortcut.prevSession", "Previous session", "Session précédente"};
const Text kShortcutSplit{"shortcut.split", "Split workspace", "Diviser l'espace"};
// The same in both languages, since SFTP is the name of a protocol.
const Text kShortcutFiles{"shortcut.files", "SFTP", "SFTP"};
const Text kFilesFullscreen{"shortcut.filesFullscreen", "Files full screen", "Fichiers en plein écran"};
const Text kLockVault{"shortcut.lockVault", "Lock vault", "Verrouiller le coffre"};
const Text kSettings{"shortcut.settings", "Settings", "Réglages"};
const Text kToggleRail{"shortcut.toggleRail", "Collapse or expand the rail", "Replier ou déplier le rail"};
const Text kShortcutZoomIn{"shortcut.zoomIn", "Larger text", "Texte plus grand"};
const Text kShortcutZoomOut{"shortcut.zoomOut", "Smaller text", "Texte plus petit"};
const Text kShortcutZoomReset{"shortcut.zoomReset", "Default text size", "Taille de texte par défaut"};
const Text kEditorSave{"shortcut.editorSave", "Save", "Enregistrer"};
const Text kEditorUndo{"shortcut.editorUndo", "Undo", "Annuler"};
const Text kEditorRedo{"shortcut.editorRedo", "Redo", "Rétablir"};
const Text kEditorGoToLine{"shortcut.editorGoToLine", "Go to line", "Aller à la ligne"};
const Text kEditorCloseTab{"shortcut.editorCloseTab", "Close the editor tab", "Fermer l'onglet de l'éditeur"};
// Has the same wording as kDataRunQuery but its own key, so either can be reworded alone. In the
// list, the group heading above the row tells the two apart.
const Text kEditorRun{"shortcut.editorRun", "Run", "Exécuter"};
const Text kEditorReindent{"shortcut.editorReindent", "Reindent", "Réindenter"};
const Text kDataRunQuery{"shortcut.dataRunQuery", "Run", "Exécuter"};
const Text kBrowserNewTab{"shortcut.browserNewTab", "New tab", "Nouvel onglet"};
// Closes a browser tab, whereas kEditorCloseTab spells out "the editor tab" and kCloseSession
// speaks of a session. Clash messages list such names without their group, so the wording itself
// has to carry the difference.
const Text kBrowserCloseTab{"shortcut.browserCloseTab", "Close tab", "Fermer l'onglet"};
const Text kBrowserNextTab{"shortcut.browserNextTab", "Next tab", "Onglet suivant"};
const Text kBrowserPrevTab{"shortcut.browserPrevTab", "Previous tab", "Onglet précédent"};
const Text kBrowserAddress{"shortcut.browserAddress", "Focus the address bar", "Aller à la barre d'adresse"};
const Text kBrowserReload{"shortcut.browserReload", "Reload", "Recharger"};
const Text kBrowserBack{"shortcut.browserBack", "Back", "Précédent"};
const Text kBrowserForward{"shortcut.browserForward", "Forward", "Suivant"};
const Text kBrowserFind{"shortcut.browserFind", "Find in page", "Rechercher dans la page"};
const Text kBrowserDevTools{"shortcut.browserDevTools", "Developer tools", "Outils de développement"};
const Text kBrowserPick{"shortcut.browserPick", "Pick an element", "Sélectionner un élément"};
const Text kBrowserBookmark{"shortcut.browserBookmark", "Add bookmark", "Ajouter aux favoris"};
const Text kBrowserResponsive{"shortcut.browserResponsive", "Responsive mode", "Mode responsive"};

// Group headings use the prefix "shortcutGroup." where actions use "shortcut.", which keeps the
// two sets of keys apart even if a group and an action share a last part.
const Text kGeneral{"shortcutGroup.general", "General", "Général"};
const Text kShortcutSessions{"shortcutGroup.sessions", "Sessions", "Sessions"};
const Text kShortcutTerminal{"shortcutGroup.terminal", "Terminal", "Terminal"};
const Text kEditor{"shortcutGroup.editor", "Editor", "Éditeur"};
const Text kData{"shortcutGroup.data", "Data", "Données"};
const Text kBrowser{"shortcutGroup.browser", "Browser", "Navigateur"};

}  // namespace

// Maps an action to its text and resolves it in the language of l10n. The switch has no default on
// purpose of coverage: a compiler that warns about unhandled enumerators can then point at an
// action added to the enum without a label here. For example, AppAction::zoomIn selects
// kShortcutZoomIn and gives "Larger text" in English or "Texte plus grand" in French.
QString shortcutActionLabel(const AppLocalizations& l10n, AppAction action) {
  switch (action) {
    case AppAction::palette:
      return l10n.text(kShortcutPalette);
    case AppAction::openParc:
      return l10n.text(kOpenParc);
    case AppAction::newLocalTerminal:
      return l10n.text(kNewLocalTerminal);
    case AppAction::closeSession:
      return l10n.text(kCloseSession);
    case AppAction::nextSession:
      return l10n.text(kNextSession);
    case AppAction::prevSession:
      return l10n.text(kPrevSession);
    case AppAction::split:
      return l10n.text(kShortcutSplit);
    case AppAction::files:
      return l10n.text(kShortcutFiles);
    case AppAction::filesFullscreen:
      return l10n.text(kFilesFullscreen);
    case AppAction::lockVault:
      return l10n.text(kLockVault);
    case AppAction::settings:
      return l10n.text(kSettings);
    case AppAction::toggleRail:
      return l10n.text(kToggleRail);
    case AppAction::zoomIn:
      return l10n.text(kShortcutZoomIn);
    case AppAction::zoomOut:
      return l10n.text(kShortcutZoomOut);
    case AppAction::zoomReset:
      return l10n.text(kShortcutZoomReset);
    case AppAction::editorSave:
      return l10n.text(kEditorSave);
    case AppAction::editorUndo:
      return l10n.text(kEditorUndo);
    case AppAction::editorRedo:
      return l10n.text(kEditorRedo);
    case AppAction::editorGoToLine:
      return l10n.text(kEditorGoToLine);
    case AppAction::editorCloseTab:
      return l10n.text(kEditorCloseTab);
    case AppAction::editorRun:
      return l10n.text(kEditorRun);
    case AppAction::editorReindent:
      return l10n.text(kEditorReindent);
    case AppAction::dataRunQuery:
      return l10n.text(kDataRunQuery);
    case AppAction::browserNewTab:
      return l10n.text(kBrowserNewTab);
    case AppAction::browserCloseTab:
      return l10n.text(kBrowserCloseTab);
    case AppAction::browserNextTab:
      return l10n.text(kBrowserNextTab);
    case AppAction::browserPrevTab:
      return l10n.text(kBrowserPrevTab);
    case AppAction::browserAddress:
      return l10n.text(kBrowserAddress);
    case AppAction::browserReload:
      return l10n.text(kBrowserReload);
    case AppAction::browserBack:
      return l10n.text(kBrowserBack);
    case AppAction::browserForward:
      return l10n.text(kBrowserForward);
    case AppAction::browserFind:
      return l10n.text(kBrowserFind);
    case AppAction::browserDevTools:
      return l10n.text(kBrowserDevTools);
    case AppAction::browserPick:
      return l10n.text(kBrowserPick);
    case AppAction::browserBookmark:
      return l10n.text(kBrowserBookmark);
    case AppAction::browserResponsive:
      return l10n.text(kBrowserResponsive);
  }
  // Reached only for a value that matches no case. The result is then a null QString, which shows
  // as an empty label instead of stopping the program, and the function still returns on every
  // path.
  return {};
}

// Works like shortcutActionLabel, for the headings. A new group needs a case here and also a place
// in the group lists that build the rows and the section, which are written out by hand.
QString shortcutGroupLabel(const AppLocalizations& l10n, ShortcutGroup group) {
  switch (group) {
    case ShortcutGroup::general:
      return l10n.text(kGeneral);
    case ShortcutGroup::sessions:
      return l10n.text(kShortcutSessions);
    case ShortcutGroup::terminal:
      return l10n.text(kShortcutTerminal);
    case ShortcutGroup::editor:
      return l10n.text(kEditor);
    case ShortcutGroup::data:
      return l10n.text(kData);
    case ShortcutGroup::browser:
      return l10n.text(kBrowser);
  }
  // An unmatched group gives an empty heading, for the same reason as above.
  return {};
}

}  // namespace quorindal
