/*
 * Copies a closed session's links, has their outcome put into words and shows it as a toast; with
 * no view, or no text for these links, nothing appears.
 */
#include "ui/screens/links/link_toasts.h"

#include "l10n/app_localizations.h"
#include "ssh/session/terminal_session.h"
#include "ui/screens/links/link_outcome_text.h"
#include "ui/widgets/vo_toasts.h"

namespace quorindal {

void toastLinkOutcomeAfterClose(QWidget* context, const TerminalSession& session) {
  if (!context) return;
  QList<SessionLink> links;
  for (const std::shared_ptr<const SessionLink>& link : session.links()) {
    if (link) links.append(*link);
  }
  if (const std::optional<QString> text = linkOutcomeAfterCloseText(AppLocalizations::inEffect(context), links))
    VoToasts::show(context, *text);
}

}  // namespace quorindal
