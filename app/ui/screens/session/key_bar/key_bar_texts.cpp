/*
 * Defines the wording of the key bar and its customisation sheet as constants, each made of a
 * dotted identifier, an English text and a French one. The widgets hold no wording of their own:
 * they hand one of these to the localisation object, which returns the text to show. The header's
 * extern declarations give these const objects external linkage, so it has to be included here.
 */
#include "ui/screens/session/key_bar/key_bar_texts.h"

namespace quorindal::key_bar_texts {

// keyBarLabel picks these first four by a key's labelKey: "enter", "delete", "paste" or "file".
const Text enter{"keybar.enter", "Enter", "Entrée"};
const Text del{"keybar.delete", "Del", "Suppr"};
const Text paste{"keybar.paste", "Paste", "Coller"};
const Text file{"keybar.file", "File", "Fichier"};
const Text noKeys{"keybar.noKeys", "No keys: long press the bar to add some",
                  "Aucune touche : appui long sur la barre pour en ajouter"};
const Text directMode{"keybar.directMode", "Direct mode", "Mode direct"};
const Text compositionMode{"keybar.compositionMode", "Composition mode", "Mode composition"};
const Text customize{"keybar.customize", "Customize the key bar", "Personnaliser la barre de touches"};
const Text dragToReorder{"keybar.dragToReorder", "Drag the handle to reorder", "Glissez la poignée pour ordonner"};
const Text keysShown{"keybar.keysShown", "Keys shown", "Touches affichées"};
const Text restoreDefault{"keybar.restoreDefault", "Restore the default bar", "Rétablir la barre par défaut"};
const Text addKeys{"keybar.addKeys", "Add keys", "Ajouter des touches"};
const Text familyControl{"keybar.familyControl", "Control", "Contrôle"};
const Text familyNavigation{"keybar.familyNavigation", "Navigation", "Navigation"};
const Text familyFunction{"keybar.familyFunction", "Function keys", "Touches de fonction"};
const Text familySymbols{"keybar.familySymbols", "Symbols", "Symboles"};
const Text familyShortcuts{"keybar.familyShortcuts", "Shortcuts", "Raccourcis"};
const Text remove{"keybar.remove", "Remove", "Retirer"};

}  // namespace quorindal::key_bar_texts
