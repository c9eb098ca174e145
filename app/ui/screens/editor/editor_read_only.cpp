/*
 * Turns the reason a document is read only into its localized sentence through a switch over the
 * enum. `none`, like a value the switch does not name, gives an empty string, so the result can go
 * straight into a label.
 */
#include "ui/screens/editor/editor_read_only.h"

#include "l10n/app_localizations.h"
#include "ui/screens/editor/editor_texts.h"

namespace quorindal {

QString readOnlyText(const AppLocalizations& texts, ReadOnlyReason reason) {
  switch (reason) {
    case ReadOnlyReason::none:
      return {};
    case ReadOnlyReason::noPermission:
      return texts.text(editor_texts::readOnlyNoPermission);
    case ReadOnlyReason::latin1:
      return texts.text(editor_texts::readOnlyLatin1);
    case ReadOnlyReason::binary:
      return texts.text(editor_texts::readOnlyBinary);
    case ReadOnlyReason::tooLarge:
      return texts.text(editor_texts::readOnlyTooLarge);
  }
  return {};
}

}  // namespace quorindal
