#pragma once

// What the notification bell and its panel show of the notices, computed without a window:
// the badge, the tooltip, the day headers between notices, and the address a download notice
// may open.

#include "ui/app/vo_notice.h"

#include <QList>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace quorindal {

class AppLocalizations;

QString notificationsTitle(const AppLocalizations& l10n);

// The count, or "9+" from 10 on; empty when nothing is unread.
QString noticeBadgeText(int unread);
// "Notifications", then " · " + count + " unread" while notices are unread.
QString bellTooltip(const AppLocalizations& l10n, int unread);
// count + " unread".
QString unreadCountText(const AppLocalizations& l10n, int unread);

bool sameLocalDay(Timestamp a, Timestamp b, const QTimeZone& zone = QTimeZone::systemTimeZone());
// "Today", "Yesterday" (the local day of now − 86400 s), else the local short date.
QString noticeDayLabel(const AppLocalizations& l10n, Timestamp time, Timestamp now,
                       const QTimeZone& zone = QTimeZone::systemTimeZone());

// One line of the panel's list: a day header before the first notice of each local day, then
// the notice.
struct NoticeListEntry {
  std::optional<QString> dayHeader;  // set for a header line
  int notice = -1;                   // the notice's index in the list, for a notice line
};
QList<NoticeListEntry> noticeListEntries(const AppLocalizations& l10n, const QList<VoNotice>& notices, Timestamp now,
                                         const QTimeZone& zone = QTimeZone::systemTimeZone());

// The download address of an update notice: its "url" argument when that parses as an https
// address; none otherwise (plain http included).
std::optional<QUrl> noticeDownloadUrl(const VoNotice& notice);

}  // namespace quorindal
