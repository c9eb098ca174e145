/*
 * Defines the strings of the settings screen, each as a constant holding a lookup key, the English
 * wording and the French wording. Callers pass one of these constants to the localization object,
 * which returns the string for the language in effect. A name in braces is a slot to be filled by
 * name, so it has to be spelled the same in both languages and in the calling code. Including the
 * header matters here: its extern declarations give these const objects external linkage.
 */
#include "ui/screens/settings/settings_texts.h"

namespace quorindal::settings_texts {

// With palette filled in as "dark", the English reads "Matched to the theme (dark)". The
// parentheses belong to the text, so the value goes in without its own.
const Text matchedToTheme{"settings.matchedToTheme", "Matched to the theme ({palette})",
                          "Assortie au thème ({palette})"};
// The abbreviated unit spares a separate singular: 1 gives "After 1 min in background" and 5 gives
// "After 5 min in background".
const Text afterMinutes{"settings.afterMinutes", "After {minutes} min in background",
                        "Après {minutes} min en arrière-plan"};
// Lower case and singular, unlike filterDark and filterLight, whose French is plural ("Sombres",
// "Clairs"). The two pairs are not interchangeable even though the English differs only by its
// capital.
const Text paletteDark{"settings.paletteDark", "dark", "sombre"};
const Text paletteLight{"settings.paletteLight", "light", "clair"};
const Text fontBundled{"settings.fontBundled", "Bundled", "Embarquées"};
const Text fontSystem{"settings.fontSystem", "System (desktop)", "Système (ordinateur)"};
const Text neverLock{"settings.neverLock", "Never", "Jamais"};
const Text systemLanguage{"settings.systemLanguage", "System language", "Langue du système"};
const Text filterAll{"settings.filterAll", "All", "Tous"};
const Text filterLight{"settings.filterLight", "Light", "Clairs"};
const Text filterDark{"settings.filterDark", "Dark", "Sombres"};
const Text keepSession{"settings.keepSession", "Keep the session on the server", "Conserver la session sur le serveur"};
const Text terminateSession{"settings.terminateSession", "Terminate the session", "Terminer la session"};
const Text ligatures{"settings.ligatures", "Programming ligatures", "Ligatures de programmation"};
const Text ligaturesDetail{"settings.ligaturesDetail", "Editor and technical data; the terminal grid never ligates.",
                           "Éditeur et données techniques ; la grille du terminal n'en affiche jamais."};
const Text editorShortcut{"settings.editorShortcut", "“Editor” shortcut in the side rail",
                          "Raccourci « Éditeur » dans la barre latérale"};
const Text editorShortcutDetail{"settings.editorShortcutDetail", "Opens the last editor session, or creates one.",
                                "Ouvre la dernière session éditeur, ou en crée une."};
const Text ephemeralKey{"settings.ephemeralKey", "Allow links with an ephemeral key",
                        "Autoriser les liaisons par clé éphémère"};
// Adjacent literals are joined with nothing between them, so the space that ends a line is part of
// the sentence. Without the one after "its", the text would read "itsprivate half".
const Text ephemeralKeyDetail{
    "settings.ephemeralKeyDetail",
    "Without a vault key accepted by the target, a throwaway key is installed on the target with an expiry, and its "
    "private half sits on the source for the session.",
    "Sans clé du coffre acceptée par la cible, une clé jetable est installée sur la cible avec expiration, et sa "
    "moitié privée est déposée sur la source le temps de la session."};
const Text agentConfirm{"settings.agentConfirm", "Always ask before an agent forwarding signature",
                        "Toujours demander confirmation pour le transfert d'agent"};
const Text agentConfirmDetail{"settings.agentConfirmDetail",
                              "Every signature the source requests with a vault key waits for your approval.",
                              "Chaque signature demandée par la source avec une clé du coffre attend votre accord."};
const Text title{"settings.title", "Settings", "Réglages"};
const Text theme{"settings.theme", "Theme", "Thème"};
const Text uiFont{"settings.uiFont", "Interface font", "Police de l'interface"};
// Same word in both languages, yet both are given, because the constants here all follow the
// pattern of key, English, French.
const Text terminal{"settings.terminal", "Terminal", "Terminal"};
const Text palette{"settings.palette", "Palette", "Palette"};
const Text font{"settings.font", "Font", "Police"};
const Text size{"settings.size", "Size", "Taille"};
const Text security{"settings.security", "Security", "Sécurité"};
const Text autoLock{"settings.autoLock", "Auto lock", "Verrouillage automatique"};
const Text sessions{"settings.sessions", "Sessions", "Sessions"};
const Text whenTabClosed{"settings.whenTabClosed", "When a tab is closed", "À la fermeture d'un onglet"};
// The English quotes menu wording with escaped straight quotes, the French with guillemets. Both
// name labels that users look for elsewhere, so a renamed label has to be changed inside this
// sentence too.
const Text keptNote{"settings.keptNote",
                    "A kept session stays attachable from \"Kept sessions\", even after a crash; \"Terminate "
                    "session\" stays in the tab menu.",
                    "Une session conservée reste rattachable depuis « Sessions conservées », même après un plantage ; "
                    "« Terminer la session » reste disponible dans le menu de l'onglet."};
// The key and the identifier match the French word, while English users read "Library". The
// shortcut label for openParc makes the same split, so a new English name has to be changed in
// both places.
const Text parc{"settings.parc", "Library", "Parc"};
const Text groups{"settings.groups", "Groups", "Groupes"};
const Text manageGroups{"settings.manageGroups", "Manage groups…", "Gérer les groupes…"};
const Text groupsNote{"settings.groupsNote",
                      "Create, rename, colour and order host groups. Deleting a group never deletes a host.",
                      "Créez, renommez, colorez et ordonnez les groupes d'hôtes. Supprimer un groupe ne supprime "
                      "aucun hôte."};
const Text sessionLinks{"settings.sessionLinks", "Session links", "Liaisons de session"};
const Text language{"settings.language", "Language", "Langue"};
const Text shortcuts{"settings.shortcuts", "Shortcuts", "Raccourcis"};
const Text about{"settings.about", "About", "À propos"};
// The font names are written into both wordings, so a change of bundled fonts means editing the
// two strings by hand.
const Text bundledFonts{"settings.bundledFonts", "Geist and JetBrains Mono are bundled under the OFL license.",
                        "Geist et JetBrains Mono sont embarquées sous licence OFL."};
const Text licences{"settings.licences", "Licences and third-party components", "Licences et composants tiers"};

}  // namespace quorindal::settings_texts
