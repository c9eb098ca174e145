/*
 * Checks the functions that turn notices into what the bell and its list show: the badge and
 * tooltip for an unread count, the day headers between notices, and whether a notice has an
 * address to download from. Expected values are spelled out per case. The day test passes in its
 * own time and zone, so its result does not depend on the machine's clock.
 */
#include "ui/shell/notice_list.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const AppLocalizationsEn listEn;
const QTimeZone kParis("Europe/Paris");

Timestamp paris(const char* text) {
  QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
  // setTimeZone keeps the date and hour and changes only the zone they are read in, so the text
  // means Paris time: 2026-03-10T00:10 becomes 23:10 UTC on the 9th.
  time.setTimeZone(kParis);
  return Timestamp::fromDateTime(time);
}

TEST(NoticeListTest, BadgeAndTooltipFollowTheUnreadCount) {
  const struct {
    int unread;
    QString badge;
    QString tooltip;
  } cases[] = {
      {0, "", "Notifications"},
      {1, "1", "Notifications · 1 unread"},
      {9, "9", "Notifications · 9 unread"},
      {10, "9+", "Notifications · 10 unread"},
      {150, "9+", "Notifications · 150 unread"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(noticeBadgeText(c.unread), c.badge);
    EXPECT_EQ(bellTooltip(listEn, c.unread), c.tooltip);
  }
  EXPECT_EQ(bellTooltip(AppLocalizationsFr(), 1), "Notifications · 1 non lue");
  EXPECT_EQ(bellTooltip(AppLocalizationsFr(), 3), "Notifications · 3 non lues");
}

TEST(NoticeListTest, DayHeadersSplitNoticesByLocalDay) {
  const Timestamp now = paris("2026-03-10T00:10:00");
  // In UTC, now, a and b all fall on 9 March; only in Paris does midnight lie between a and b, so
  // a split by UTC day would fail here.
  const QList<VoNotice> notices{
      {.id = "a", .code = "x", .createdAt = paris("2026-03-10T00:05:00")},
      {.id = "b", .code = "x", .createdAt = paris("2026-03-09T23:55:00")},
      {.id = "c", .code = "x", .createdAt = paris("2026-03-09T08:00:00")},
      {.id = "d", .code = "x", .createdAt = paris("2026-03-02T08:00:00")},
  };
  QStringList lines;
  for (const NoticeListEntry& entry : noticeListEntries(listEn, notices, now, kParis)) {
    // An entry with a dayHeader is a header line; otherwise its notice is an index into the list
    // passed in.
    lines << (entry.dayHeader ? "# " + *entry.dayHeader : notices.at(entry.notice).id);
  }
  EXPECT_EQ(lines, QStringList({"# Today", "a", "# Yesterday", "b", "c", "# 02/03/2026", "d"}));
  EXPECT_EQ(noticeDayLabel(AppLocalizationsFr(), notices.at(1).createdAt, now, kParis), "Hier");
}

TEST(NoticeListTest, OnlyAnHttpsAddressCanBeDownloaded) {
  const struct {
    std::optional<QString> url;
    bool opens;
  } cases[] = {
      {"https://get.quorindal.com/2.1.0.tar.gz", true},
      {"http://get.quorindal.com/2.1.0.tar.gz", false},
      {"HTTPS://get.quorindal.com/x", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"not a url", false},
      {std::nullopt, false},
      {"https://", false},
  };
  for (const auto& c : cases) {
    VoNotice notice{.id = "u", .code = "update_available"};
    if (c.url) notice.args = {{"url", *c.url}};
    EXPECT_EQ(noticeDownloadUrl(notice).has_value(), c.opens) << c.url.value_or("(none)").toStdString();
  }
}

}  // namespace
}  // namespace quorindal
