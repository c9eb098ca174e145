#include "ui/screens/settings/shortcut_labels.h"

#include "l10n/app_localizations.h"

namespace quorindal {

QString shortcutActionLabel(const AppLocalizations& l10n, AppAction action) {
  const auto pick = [&l10n](const char* english, const char* french) {
    return l10n.choose(QString::fromUtf8(english), QString::fromUtf8(french));
  };
  switch (action) {
    case AppAction::palette:
      return pick("Command field", "Champ de commande");
    case AppAction::openParc:
      return pick("Open the Library", "Ouvrir le Parc");
    case AppAction::newLocalTerminal:
      return pick("Local terminal", "Terminal local");
    case AppAction::closeSession:
      return pick("Close session", "Fermer la session");
    case AppAction::nextSession:
      return pick("Next session", "Session suivante");
    case AppAction::prevSession:
      return pick("Previous session", "Session précédente");
    case AppAction::split:
      return pick("Split workspace", "Diviser l'espace");
    case AppAction::files:
      return pick("SFTP", "SFTP");
    case AppAction::filesFullscreen:
      return pick("Files full screen", "Fichiers en plein écran");
    case AppAction::lockVault:
      return pick("Lock vault", "Verrouiller le coffre");
    case AppAction::settings:
      return pick("Settings", "Réglages");
    case AppAction::toggleRail:
      return pick("Collapse or expand the rail", "Replier ou déplier le rail");
    case AppAction::zoomIn:
      return pick("Larger text", "Texte plus grand");
    case AppAction::zoomOut:
      return pick("Smaller text", "Texte plus petit");
    case AppAction::zoomReset:
      return pick("Default text size", "Taille de texte par défaut");
    case AppAction::editorSave:
      return pick("Save", "Enregistrer");
    case AppAction::editorUndo:
      return pick("Undo", "Annuler");
    case AppAction::editorRedo:
      return pick("Redo", "Rétablir");
    case AppAction::editorGoToLine:
      return pick("Go to line", "Aller à la ligne");
    case AppAction::editorCloseTab:
      return pick("Close the editor tab", "Fermer l'onglet de l'éditeur");
    case AppAction::editorRun:
      return pick("Run", "Exécuter");
    case AppAction::editorReindent:
      return pick("Reindent", "Réindenter");
    case AppAction::dataRunQuery:
      return pick("Run", "Exécuter");
    case AppAction::browserNewTab:
      return pick("New tab", "Nouvel onglet");
    case AppAction::browserCloseTab:
      return pick("Close tab", "Fermer l'onglet");
    case AppAction::browserNextTab:
      return pick("Next tab", "Onglet suivant");
    case AppAction::browserPrevTab:
      return pick("Previous tab", "Onglet précédent");
    case AppAction::browserAddress:
      return pick("Focus the address bar", "Aller à la barre d'adresse");
    case AppAction::browserReload:
      return pick("Reload", "Recharger");
    case AppAction::browserBack:
      return pick("Back", "Précédent");
    case AppAction::browserForward:
      return pick("Forward", "Suivant");
    case AppAction::browserFind:
      return pick("Find in page", "Rechercher dans la page");
    case AppAction::browserDevTools:
      return pick("Developer tools", "Outils de développement");
    case AppAction::browserPick:
      return pick("Pick an element", "Sélectionner un élément");
    case AppAction::browserBookmark:
      return pick("Add bookmark", "Ajouter aux favoris");
    case AppAction::browserResponsive:
      return pick("Responsive mode", "Mode responsive");
  }
  return {};
}

QString shortcutGroupLabel(const AppLocalizations& l10n, ShortcutGroup group) {
  switch (group) {
    case ShortcutGroup::general:
      return l10n.choose(QStringLiteral("General"), QStringLiteral("Général"));
    case ShortcutGroup::sessions:
      return QStringLiteral("Sessions");
    case ShortcutGroup::terminal:
      return QStringLiteral("Terminal");
    case ShortcutGroup::editor:
      return l10n.choose(QStringLiteral("Editor"), QStringLiteral("Éditeur"));
    case ShortcutGroup::data:
      return l10n.choose(QStringLiteral("Data"), QStringLiteral("Données"));
    case ShortcutGroup::browser:
      return l10n.choose(QStringLiteral("Browser"), QStringLiteral("Navigateur"));
  }
  return {};
}

}  // namespace quorindal
