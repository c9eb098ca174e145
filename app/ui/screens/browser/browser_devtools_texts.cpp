/*
 * Holds the wording of the developer tools as constants, each with a key, the English text and the
 * French one. The key is the constant's name behind "devtools.", so the two are renamed together.
 * Widgets pass the constants to AppLocalizations, which gives back the text to show, and some code
 * keeps their addresses, so they must stay objects with the program's lifetime. The accented
 * letters and signs stand unescaped in the literals, so the source has to be saved and compiled as
 * UTF-8.
 */
#include "ui/screens/browser/browser_devtools_texts.h"

namespace quorindal::devtools_texts {

// A const at namespace scope is private to its source file unless it was first declared extern, so
// a text added here needs an extern declaration in the header to be usable elsewhere.
const Text devTools{"devtools.devTools", "Developer tools", "Outils de développement"};
// The six tool names are picked by toolLabel(), both for the tabs when the strip is built and for
// their accessible names when the language changes. A seventh tool needs a text here and a case
// there.
const Text toolInspector{"devtools.toolInspector", "Inspector", "Inspecteur"};
// Words that are the same in both languages are still written twice, since each language has its
// own place.
const Text toolConsole{"devtools.toolConsole", "Console", "Console"};
const Text toolNetwork{"devtools.toolNetwork", "Network", "Réseau"};
const Text toolStorage{"devtools.toolStorage", "Storage", "Stockage"};
const Text toolPerformance{"devtools.toolPerformance", "Performance", "Performances"};
const Text toolSource{"devtools.toolSource", "Source", "Source"};
// The tip of the dock button; the three sides below are the entries of its menu, which refers to
// them by address.
const Text toolsPosition{"devtools.toolsPosition", "Tools position", "Position des outils"};
const Text dockBottom{"devtools.dockBottom", "Bottom", "En bas"};
const Text dockRight{"devtools.dockRight", "Right", "À droite"};
const Text dockLeft{"devtools.dockLeft", "Left", "À gauche"};
// Shown by devToolsCopy() in its toast, whatever was copied.
const Text copied{"devtools.copied", "Copied", "Copié"};
// The hint inside the tool row's optional filter field.
const Text filter{"devtools.filter", "Filter", "Filtrer"};
// This label is quoted word for word in selectPrompt and boxPrompt, in both languages; a new
// wording here has to be carried over to them.
const Text pickElement{"devtools.pickElement", "Pick an element", "Sélectionner un élément"};
const Text inspectorSearch{"devtools.inspectorSearch", "CSS selector or text", "Sélecteur CSS ou texte"};
const Text previousHit{"devtools.previousHit", "Previous", "Précédent"};
const Text nextHit{"devtools.nextHit", "Next", "Suivant"};
const Text outlines{"devtools.outlines", "Outline every element", "Contours de tous les éléments"};
const Text paintBlocks{"devtools.paintBlocks", "Colour blocks by depth", "Blocs colorés par profondeur"};
// The French word is the same as for tabRules, while the English differs, so the key is what tells
// the two apart, not the displayed word.
const Text rulers{"devtools.rulers", "Rulers", "Règles"};
const Text measure{"devtools.measure", "Measure an area", "Mesurer une zone"};
// The French "quadrillage" comes back in showOverlay; keep one word for the overlay in both.
const Text layoutOverlay{"devtools.layoutOverlay", "Grid / flex overlay", "Quadrillage grille / flex"};
const Text paneTree{"devtools.paneTree", "Tree", "Arbre"};
const Text paneDetails{"devtools.paneDetails", "Details", "Détails"};
const Text tabRules{"devtools.tabRules", "Rules", "Règles"};
const Text tabComputed{"devtools.tabComputed", "Computed", "Calculé"};
const Text tabBox{"devtools.tabBox", "Box", "Boîte"};
const Text tabVariables{"devtools.tabVariables", "Variables", "Variables"};
const Text tabLayout{"devtools.tabLayout", "Layout", "Mise en page"};
const Text tabFonts{"devtools.tabFonts", "Fonts", "Polices"};
const Text tabAnimations{"devtools.tabAnimations", "Animations", "Animations"};
const Text tabA11y{"devtools.tabA11y", "Accessibility", "Accessibilité"};
const Text tabListeners{"devtools.tabListeners", "Listeners", "Écouteurs"};
// Same wording as boxPrompt, under a key of its own: a change to one does not reach the other. The
// curly quotes and guillemets need no backslash inside the literal.
const Text selectPrompt{"devtools.selectPrompt",
                        "Select an element in the tree, or with “Pick an element” in the page.",
                        "Sélectionnez un élément dans l'arbre, ou avec « Sélectionner un élément » dans la page."};
const Text copySelector{"devtools.copySelector", "Copy selector", "Copier le sélecteur"};
const Text noElement{"devtools.noElement", "No element captured: load a page, then capture the outline.",
                     "Aucun élément relevé : chargez une page puis relevez l'arbre."};
// French says "Tout" here but "Tous" in netAll, where English has "All" for both, so the two
// cannot share one constant.
const Text filterAll{"devtools.filterAll", "All", "Tout"};
const Text filterErrors{"devtools.filterErrors", "Errors", "Erreurs"};
// The French is cut short to "Avert.", so a full word would make this label much wider than its
// neighbours.
const Text filterWarnings{"devtools.filterWarnings", "Warnings", "Avert."};
const Text filterInfo{"devtools.filterInfo", "Info", "Infos"};
const Text preserveLog{"devtools.preserveLog", "Preserve log across pages", "Conserver le journal entre les pages"};
const Text clear{"devtools.clear", "Clear", "Effacer"};
// The return sign is part of the hint in both languages and stands for the Enter key.
const Text consoleHint{"devtools.consoleHint", "JavaScript… (↵ to run)", "JavaScript… (↵ pour exécuter)"};
const Text sourceSearch{"devtools.sourceSearch", "Search in source", "Rechercher dans la source"};
// Tells the user that the source is the live DOM, which scripts may have changed since the file
// arrived; the wording must stay true to what the source view reads.
const Text sourceNote{"devtools.sourceNote", "The HTML as the page holds it now (DOM), not the file received.",
                      "Le HTML tel que la page le tient maintenant (DOM), pas le fichier reçu."};
const Text reloadSource{"devtools.reloadSource", "Reload", "Recharger"};
// The English is the same as for copy further down; the separate keys let one be reworded without
// the other.
const Text copyAll{"devtools.copyAll", "Copy", "Copier"};
// States the tree's own rule: moving an element into one of its descendants would make it its own
// ancestor.
const Text cannotMove{"devtools.cannotMove", "Cannot move: an element cannot go inside its own descendants.",
                      "Déplacement impossible : un élément ne peut pas entrer dans sa propre descendance."};

const Text nameLabel{"devtools.nameLabel", "Name", "Nom"};
const Text valueLabel{"devtools.valueLabel", "Value", "Valeur"};
const Text cancel{"devtools.cancel", "Cancel", "Annuler"};
const Text save{"devtools.save", "Save", "Enregistrer"};
const Text attributeLabel{"devtools.attributeLabel", "Attribute", "Attribut"};
const Text editHtml{"devtools.editHtml", "Edit HTML", "Modifier le HTML"};
const Text editText{"devtools.editText", "Edit text", "Modifier le texte"};
const Text addAttribute{"devtools.addAttribute", "Add attribute", "Ajouter un attribut"};
const Text duplicate{"devtools.duplicate", "Duplicate", "Dupliquer"};
const Text hide{"devtools.hide", "Hide", "Masquer"};
const Text show{"devtools.show", "Show", "Afficher"};
const Text scrollIntoView{"devtools.scrollIntoView", "Scroll into view", "Faire défiler jusqu'à l'élément"};
const Text pseudoClass{"devtools.pseudoClass", "pseudo-class", "pseudo-classe"};
const Text copyXPath{"devtools.copyXPath", "Copy XPath", "Copier le XPath"};
const Text copyHtml{"devtools.copyHtml", "Copy HTML", "Copier le HTML"};
const Text deleteElement{"devtools.deleteElement", "Delete element", "Supprimer l'élément"};
// {name} is a placeholder and must be spelled the same in both languages, braces included; only
// the quotes around it differ. With the attribute href the English reads Edit “href”.
const Text editAttribute{"devtools.editAttribute", "Edit “{name}”", "Modifier « {name} »"};
// The short type names below are mostly technical abbreviations and stay as they are in French;
// only Font and Other are translated.
const Text netAll{"devtools.netAll", "All", "Tous"};
const Text netDoc{"devtools.netDoc", "Doc", "Doc"};
const Text netJs{"devtools.netJs", "JS", "JS"};
const Text netCss{"devtools.netCss", "CSS", "CSS"};
const Text netImg{"devtools.netImg", "Img", "Img"};
const Text netXhr{"devtools.netXhr", "XHR", "XHR"};
const Text netFont{"devtools.netFont", "Font", "Police"};
const Text netOther{"devtools.netOther", "Other", "Autre"};
// The leading space belongs to the text, so that it can follow a number directly: 12 and this give
// "12 resources". Trimming it would join the two.
const Text resources{"devtools.resources", " resources", " ressources"};
const Text reloadSizes{"devtools.reloadSizes", "Reload sizes", "Relire les tailles"};
const Text copyAddress{"devtools.copyAddress", "Copy address", "Copier l'adresse"};
const Text copyCurl{"devtools.copyCurl", "Copy as curl", "Copier en curl"};
// The parentheses are plain text naming the JavaScript function, not a placeholder.
const Text copyFetch{"devtools.copyFetch", "Copy as fetch()", "Copier en fetch()"};
const Text openInTab{"devtools.openInTab", "Open in a tab", "Ouvrir dans un onglet"};
// From here to perfLargestContentful the labels name the phases and milestones of a page load;
// protocol names such as DNS and TLS are kept in both languages.
const Text perfRedirect{"devtools.perfRedirect", "Redirect", "Redirection"};
const Text perfDns{"devtools.perfDns", "DNS", "DNS"};
const Text perfConnect{"devtools.perfConnect", "TCP connect", "Connexion TCP"};
const Text perfTls{"devtools.perfTls", "TLS", "TLS"};
const Text perfTtfb{"devtools.perfTtfb", "Time to first byte", "Premier octet"};
const Text perfResponse{"devtools.perfResponse", "Response", "Réponse"};
const Text perfInteractive{"devtools.perfInteractive", "DOM interactive", "DOM interactif"};
const Text perfContentLoaded{"devtools.perfContentLoaded", "DOM content loaded", "DOM chargé"};
const Text perfLoad{"devtools.perfLoad", "Page loaded", "Page chargée"};
const Text perfFirstPaint{"devtools.perfFirstPaint", "First paint", "Premier rendu"};
const Text perfFirstContentful{"devtools.perfFirstContentful", "First contentful paint", "Premier contenu peint"};
const Text perfLargestContentful{"devtools.perfLargestContentful", "Largest contentful paint",
                                 "Plus grand contenu peint"};
const Text perfNote{"devtools.perfNote", "Navigation and resource measures (Performance API)",
                    "Mesures de la navigation et des ressources (Performance API)"};
// Reloading the page is not enough by itself: the measures must also be read again, and the text
// names both steps in that order.
const Text perfNone{"devtools.perfNone", "No measure: reload the page, then read again.",
                    "Aucune mesure : rechargez la page puis relisez."};
const Text perfServer{"devtools.perfServer", "Server connection", "Connexion au serveur"};
// The colon is inside the text because French puts a space before it and English does not; code
// that adds its own colon would show two. perfDom and perfMemory follow the same rule.
const Text perfDocument{"devtools.perfDocument", "Document:", "Document :"};
const Text perfMilestonesLabel{"devtools.perfMilestonesLabel", "Rendering milestones", "Étapes du rendu"};
const Text perfByType{"devtools.perfByType", "Resources by type", "Ressources par type"};
const Text perfDom{"devtools.perfDom", "DOM nodes:", "Nœuds DOM :"};
const Text perfMemory{"devtools.perfMemory", "JS memory:", "Mémoire JS :"};
const Text storeCookies{"devtools.storeCookies", "Cookies", "Cookies"};
// The names of the web storage interfaces are identifiers, so both languages keep their spelling
// and capitals.
const Text storeLocal{"devtools.storeLocal", "localStorage", "localStorage"};
const Text storeSession{"devtools.storeSession", "sessionStorage", "sessionStorage"};
const Text storeIndexed{"devtools.storeIndexed", "IndexedDB", "IndexedDB"};
// The ellipsis is one character, not three dots, as in consoleHint.
const Text add{"devtools.add", "Add…", "Ajouter…"};
const Text clearAll{"devtools.clearAll", "Clear all", "Tout effacer"};
const Text nothingHere{"devtools.nothingHere", "Nothing for this page", "Rien pour cette page"};
const Text domain{"devtools.domain", "Domain", "Domaine"};
const Text path{"devtools.path", "Path", "Chemin"};
const Text expires{"devtools.expires", "Expires", "Expire"};
const Text copy{"devtools.copy", "Copy", "Copier"};
// The key says remove while the English label is "Delete"; French has "Supprimer", as in
// deleteElement.
const Text remove{"devtools.remove", "Delete", "Supprimer"};

const Text addDeclaration{"devtools.addDeclaration", "Add declaration", "Ajouter une déclaration"};
const Text noRuleApplies{"devtools.noRuleApplies", "No stylesheet rule applies to this element.",
                         "Aucune règle de feuille de style ne s'applique à cet élément."};
// Ends in a space in both languages, so that the name of the ancestor can be appended directly.
const Text inheritedFrom{"devtools.inheritedFrom", "Inherited from ", "Hérité de "};
const Text propertyLabel{"devtools.propertyLabel", "Property", "Propriété"};
// Warns that an edited value goes to the element's inline style, not to the stylesheet rule it
// came from.
const Text boxNote{"devtools.boxNote", "Click a value to change it live (inline style of the element).",
                   "Un clic sur une valeur la modifie en direct (style en ligne de l'élément)."};
// The three box names are lower case, as CSS writes them, but French translates them, so they are
// labels and cannot serve as property names.
const Text boxMargin{"devtools.boxMargin", "margin", "marge"};
const Text boxBorder{"devtools.boxBorder", "border", "bordure"};
const Text boxPadding{"devtools.boxPadding", "padding", "espacement"};
const Text boxPrompt{"devtools.boxPrompt", "Select an element in the tree, or with “Pick an element” in the page.",
                     "Sélectionnez un élément dans l'arbre, ou avec « Sélectionner un élément » dans la page."};
const Text showOverlay{"devtools.showOverlay", "Show the overlay on the page", "Afficher le quadrillage sur la page"};
// "display" is the CSS property the user has to change, so it stays untranslated in the French
// sentence.
const Text notGridNorFlex{"devtools.notGridNorFlex",
                          "This element is neither a grid nor a flex box: change display to make it one.",
                          "Cet élément n'est ni une grille ni une boîte flexible : changez display pour le devenir."};
const Text edit{"devtools.edit", "Edit", "Modifier"};
const Text elementFont{"devtools.elementFont", "Element font", "Police de l'élément"};
const Text pageFonts{"devtools.pageFonts", "Page fonts", "Polices de la page"};
const Text reload{"devtools.reload", "Reload", "Recharger"};
const Text pause{"devtools.pause", "Pause", "Pause"};
const Text play{"devtools.play", "Play", "Lire"};
const Text restart{"devtools.restart", "Restart", "Recommencer"};
const Text speed{"devtools.speed", "Speed", "Vitesse"};
const Text noAnimation{"devtools.noAnimation", "No animation is running on the page.",
                       "Aucune animation en cours sur la page."};
const Text filterComputed{"devtools.filterComputed", "Filter computed properties", "Filtrer les propriétés calculées"};
const Text scopeElement{"devtools.scopeElement", "Element", "Élément"};
const Text scopePage{"devtools.scopePage", "Page", "Page"};
// Promises that edits touch only the loaded page and go away on reload; saving them anywhere would
// make this text false.
const Text variablesNote{"devtools.variablesNote",
                         "Each change applies live to the page; reloading the page removes it.",
                         "Chaque modification s'applique en direct à la page ; recharger la page la retire."};
// Lists the kinds of listener that are looked for, so it has to change along with the detection.
// The asterisks are literal and stand for the event name, as in onclick.
const Text noListeners{
    "devtools.noListeners",
    "No detectable listener: on* attributes, on* properties, React, Vue and jQuery are inspected.",
    "Aucun écouteur détectable : attributs on*, propriétés on*, React, Vue et jQuery sont inspectés."};
// The zero and one forms are written out without a number placeholder, so only the last form needs
// {count}: 5 gives "5 elements" or "5 éléments". Zero has its own form because the languages
// differ there: English takes the plural, "no elements", and French the singular, "aucun élément".
// Keep {count} spelled alike in both.
const CountedText fontUses{"devtools.fontUses",
                           {.zero = "no elements", .one = "1 element", .other = "{count} elements"},
                           {.zero = "aucun élément", .one = "1 élément", .other = "{count} éléments"}};

}  // namespace quorindal::devtools_texts
