/*
 * Words the time since the last sync, with a text of its own when there was none, measured against
 * the `now` that the caller passes in.
 */
#include "ui/screens/account/synced_ago_label.h"

#include "l10n/app_localizations.h"
#include "ui/screens/account/account_texts.h"
#include "ui/util/size_time_format.h"

namespace quorindal {

using namespace account_texts;

QString syncedAgoLabel(const AppLocalizations& t, const std::optional<QDateTime>& lastSyncedAt, Timestamp now) {
  if (!lastSyncedAt) return t.text(neverSynced);
  return t.text(syncedAgo, {{"time", relativeTime(t, Timestamp::fromDateTime(*lastSyncedAt), now)}});
}

}  // namespace quorindal
