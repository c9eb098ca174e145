#include "ui/widgets/widget_texts.h"

namespace quorindal::widget_texts {

const Text close{"widgets.close", "Close", "Fermer"};
const Text hide{"widgets.hide", "Hide", "Masquer"};
const Text reveal{"widgets.reveal", "Reveal", "Révéler"};
const Text copy{"widgets.copy", "Copy", "Copier"};
const Text paste{"widgets.paste", "Paste", "Coller"};
const Text copied{"widgets.copied", "Copied", "Copié"};
const Text copiedClearedSoon{"widgets.copiedClearedSoon", "Copied, cleared in 30 s", "Copié, effacé dans 30 s"};
const Text revealNeedsUnlock{"widgets.revealNeedsUnlock", "Revealing requires an unlocked vault",
                             "Révéler exige le coffre déverrouillé"};
const Text strengthWeak{"widgets.strengthWeak", "Weak", "Faible"};
const Text strengthFair{"widgets.strengthFair", "Fair", "Moyen"};
const Text strengthGood{"widgets.strengthGood", "Good", "Bon"};
const Text strengthStrong{"widgets.strengthStrong", "Strong", "Fort"};

}  // namespace quorindal::widget_texts
