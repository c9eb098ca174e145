/*
 * Defines the browser's user-visible strings, each as one constant made of a key, the English
 * wording and the French wording, in that order. The code here computes nothing: other code refers
 * to a constant by name, and the header's declarations give these constants external linkage,
 * which a const at namespace scope lacks by default. Each key is "browser." followed by the
 * constant's own name, so renaming one means changing both.
 */
#include "ui/screens/browser/browser_texts.h"

namespace quorindal::browser_texts {

// The accented French letters stand directly in the literals, so the file must stay saved in an
// encoding the compiler reads as such.
const Text noPage{"browser.noPage", "No page open", "Aucune page ouverte"};
// The port in the example is part of both wordings and of addressHint below; change them together
// so the hints agree.
const Text noPageBody{"browser.noPageBody", "Type an address, a local host (localhost:3000) or words to search.",
                      "Entrez une adresse, un hôte local (localhost:3000) ou des mots à chercher."};
const Text newTab{"browser.newTab", "New tab", "Nouvel onglet"};
// French puts a space before the colon and English does not, so the two wordings differ in
// punctuation on purpose.
const Text noEngine{"browser.noEngine", "No web engine on this platform: the address opens in the system browser.",
                    "Pas de moteur web sur cette plateforme : l'adresse s'ouvre dans le navigateur du système."};
const Text openExternal{"browser.openExternal", "Open in the system browser", "Ouvrir dans le navigateur du système"};
const Text closeTab{"browser.closeTab", "Close tab", "Fermer l'onglet"};
const Text back{"browser.back", "Back", "Précédent"};
const Text forward{"browser.forward", "Forward", "Suivant"};
const Text stop{"browser.stop", "Stop", "Arrêter"};
const Text reload{"browser.reload", "Reload", "Recharger"};
const Text addressHint{"browser.addressHint", "Address, localhost:3000, or words to search",
                       "Adresse, localhost:3000, ou mots à chercher"};
const Text bookmarks{"browser.bookmarks", "Bookmarks", "Favoris"};
const Text history{"browser.history", "History", "Historique"};
const Text responsive{"browser.responsive", "Responsive mode", "Mode responsive"};
const Text find{"browser.find", "Find in page", "Rechercher dans la page"};
const Text moreActions{"browser.moreActions", "More actions", "Plus d'actions"};
const Text addBookmark{"browser.addBookmark", "Add bookmark", "Ajouter aux favoris"};
const Text removeBookmark{"browser.removeBookmark", "Remove bookmark", "Retirer des favoris"};
// Both wordings point to the star in the address bar, so they must change if that control moves or
// looks different.
const Text noBookmarks{"browser.noBookmarks", "No bookmarks yet. The star in the address bar adds one.",
                       "Aucun favori. L'étoile de la barre d'adresse en ajoute un."};
const Text noHistory{"browser.noHistory", "No history", "Aucun historique"};
const Text clearHistory{"browser.clearHistory", "Clear history", "Effacer l'historique"};
const Text copyAddress{"browser.copyAddress", "Copy address", "Copier l'adresse"};
const Text addressCopied{"browser.addressCopied", "Address copied", "Adresse copiée"};
const Text schemeAuto{"browser.schemeAuto", "Automatic (app theme)", "Automatique (thème de l'app)"};
const Text schemeLight{"browser.schemeLight", "Light", "Clair"};
const Text schemeDark{"browser.schemeDark", "Dark", "Sombre"};
const Text pageAppearance{"browser.pageAppearance", "Page appearance", "Apparence des pages"};
// The wording of these three speaks of text size, while the keys speak of zoom.
const Text zoomIn{"browser.zoomIn", "Larger text", "Texte plus grand"};
const Text zoomOut{"browser.zoomOut", "Smaller text", "Texte plus petit"};
const Text zoomReset{"browser.zoomReset", "Default size", "Taille par défaut"};
const Text clearCookies{"browser.clearCookies", "Clear site cookies", "Effacer les cookies du site"};
const Text clearCache{"browser.clearCache", "Clear cache", "Vider le cache"};
const Text close{"browser.close", "Close", "Fermer"};
const Text rotate{"browser.rotate", "Rotate", "Pivoter"};
// The parenthesis warns of a side effect, the page reload, so it belongs in both languages.
const Text mobileAgent{"browser.mobileAgent", "Mobile user agent (reloads the page)",
                       "Agent utilisateur mobile (recharge la page)"};
const Text phone{"browser.phone", "Phone", "Téléphone"};
const Text tablet{"browser.tablet", "Tablet", "Tablette"};
// The French word can also mean a mobile phone; it reads as a laptop here because the phone has
// its own word, "Téléphone".
const Text laptop{"browser.laptop", "Laptop", "Portable"};
const Text custom{"browser.custom", "Custom", "Libre"};
const Text railHint{"browser.railHint", "Web browser: sites, developer tools",
                    "Navigateur web : sites, outils de développement"};

}  // namespace quorindal::browser_texts
