/*
 * Turns the stored notices into what the bell and its panel display, with no widget involved. Days
 * are compared as calendar dates in the caller's zone, and noticeListEntries builds on that
 * comparison to place day headers. An entry refers to its notice by index, so it holds good just
 * for the list it was built from.
 */
#include "ui/shell/notice_list.h"

#include "l10n/app_localizations.h"
#include "ui/util/size_time_format.h"

namespace quorindal {
namespace {

const Text kNotifications{"notices.title", "Notifications", "Notifications"};
const CountedText kUnread{
    "notices.unread", {.other = "{count} unread"}, {.one = "{count} non lue", .other = "{count} non lues"}};
const Text kToday{"notices.today", "Today", "Aujourd'hui"};
const Text kYesterday{"notices.yesterday", "Yesterday", "Hier"};

// The zone decides the date: 23:30 UTC is already the next day at UTC+1.
QDate localDay(Timestamp time, const QTimeZone& zone) { return time.toDateTime().toTimeZone(zone).date(); }

}  // namespace

QString noticeBadgeText(int unread) {
  if (unread <= 0) return {};
  return unread >= 10 ? QStringLiteral("9+") : QString::number(unread);
}

QString unreadCountText(const AppLocalizations& l10n, int unread) { return l10n.count(kUnread, unread); }

QString notificationsTitle(const AppLocalizations& l10n) { return l10n.text(kNotifications); }

QString bellTooltip(const AppLocalizations& l10n, int unread) {
  const QString title = notificationsTitle(l10n);
  if (unread <= 0) return title;
  return title + QStringLiteral(" · ") + unreadCountText(l10n, unread);
}

bool sameLocalDay(Timestamp a, Timestamp b, const QTimeZone& zone) { return localDay(a, zone) == localDay(b, zone); }

QString noticeDayLabel(const AppLocalizations& l10n, Timestamp time, Timestamp now, const QTimeZone& zone) {
  if (sameLocalDay(time, now, zone)) return l10n.text(kToday);
  if (sameLocalDay(time, now.addSecs(-86400), zone)) return l10n.text(kYesterday);
  return shortDate(time.toDateTime().toTimeZone(zone));
}

// Compares neighbours only, so the list must come ordered by time, or a day gets several headers.
// Notices of Monday, Monday and Sunday give five entries: header, 0, 1, header, 2.
QList<NoticeListEntry> noticeListEntries(const AppLocalizations& l10n, const QList<VoNotice>& notices, Timestamp now,
                                         const QTimeZone& zone) {
  QList<NoticeListEntry> entries;
  for (int i = 0; i < notices.size(); ++i) {
    // The i == 0 test must come first: it keeps at(i - 1) from reading index -1.
    if (i == 0 || !sameLocalDay(notices.at(i - 1).createdAt, notices.at(i).createdAt, zone)) {
      entries.append({noticeDayLabel(l10n, notices.at(i).createdAt, now, zone), -1});
    }
    entries.append({std::nullopt, i});
  }
  return entries;
}

std::optional<QUrl> noticeDownloadUrl(const VoNotice& notice) {
  const std::optional<QString> text = notice.arg(QStringLiteral("url"));
  if (!text) return std::nullopt;
  // Strict mode rejects a malformed address instead of repairing it.
  const QUrl url(*text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
  return url;
}

}  // namespace quorindal
