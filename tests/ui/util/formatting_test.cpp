#include "l10n/app_localizations.h"
#include "support/run_task.h"
#include "ui/util/country_flag.h"
#include "ui/util/endpoint_format.h"
#include "ui/util/enum_labels.h"
#include "ui/util/fuzzy_score.h"
#include "ui/util/open_external_url.h"
#include "ui/util/size_time_format.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"

#include <QDesktopServices>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const AppLocalizations& En = lookupAppLocalizations(QLocale("en"));
const AppLocalizations& Fr = lookupAppLocalizations(QLocale("fr"));

TEST(HumanSizeTest, UnitsAndDecimalsInEachLanguage) {
  struct Case {
    qint64 bytes;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {0, "0 B", "0 o"},
      {1023, "1023 B", "1023 o"},
      {1024, "1.0 KB", "1.0 Ko"},
      {1536, "1.5 KB", "1.5 Ko"},
      {10 * 1024, "10 KB", "10 Ko"},
      {1024 * 1024 - 1, "1024 KB", "1024 Ko"},  // the unit is chosen before rounding
      {1024 * 1024, "1.0 MB", "1.0 Mo"},
      {1536 * 1024, "1.5 MB", "1.5 Mo"},
      {250LL * 1024 * 1024, "250 MB", "250 Mo"},
      {5LL * 1024 * 1024 * 1024, "5.00 GB", "5.00 Go"},
      {12LL * 1024 * 1024 * 1024, "12.0 GB", "12.0 Go"},
      {5000LL * 1024 * 1024 * 1024, "5000.0 GB", "5000.0 Go"},  // no larger unit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(humanSize(En, c.bytes), c.english) << c.bytes;
    EXPECT_EQ(humanSize(Fr, c.bytes), c.french) << c.bytes;
  }
}

TEST(RelativeTimeTest, AgesInBothLanguages) {
  const Timestamp now = Timestamp::fromMicros(1'800'000'000'000'000);
  struct Case {
    qint64 secondsAgo;
    const char* english;
    const char* french;
  };
  const Case cases[] = {
      {0, "just now", "à l'instant"},       {59, "just now", "à l'instant"},
      {-3600, "just now", "à l'instant"},  // in the future
      {60, "1 min ago", "il y a 1 min"},    {59 * 60 + 59, "59 min ago", "il y a 59 min"},
      {61 * 60, "1 h ago", "il y a 1 h"},   {23 * 3600 + 59 * 60, "23 h ago", "il y a 23 h"},
      {24 * 3600, "1 d ago", "il y a 1 j"}, {48 * 3600, "2 d ago", "il y a 2 j"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsAgo);
    const Timestamp then = now.addSecs(-c.secondsAgo);
    EXPECT_EQ(relativeTime(En, then, now), QString::fromUtf8(c.english));
    EXPECT_EQ(relativeTime(Fr, then, now), QString::fromUtf8(c.french));
  }
  EXPECT_EQ(relativeTime(En, std::nullopt, now), "never");
  EXPECT_EQ(relativeTime(Fr, std::nullopt, now), "jamais");
}

TEST(DateFormatTest, FieldsAreUsedWithoutZoneConversion) {
  // A time in a zone far from UTC keeps its own fields.
  const QDateTime t(QDate(2026, 3, 7), QTime(4, 5, 9), Qt::OffsetFromUTC, -10 * 3600);
  EXPECT_EQ(shortDate(t), "07/03/2026");
  EXPECT_EQ(shortDateTime(t), "07/03 04:05");
  EXPECT_EQ(timeOfDay(t), "04:05:09");
  const QDateTime evening(QDate(987, 12, 31), QTime(23, 59, 0), Qt::UTC);
  EXPECT_EQ(shortDate(evening), "31/12/987");
  EXPECT_EQ(shortDateTime(evening), "31/12 23:59");
}

TEST(InitialsTest, PartsSplitAtSeparatorRuns) {
  const std::pair<const char*, const char*> cases[] = {
      {"web-prod-01", "wp"}, {"db.01", "d0"}, {"db", "db"},           {"x", "x"},
      {"--", "?"},           {"", "?"},       {"Ada Lovelace", "al"}, {"__Mail__Relay", "mr"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(initials(name), expected) << name;
}

TEST(EndpointOfTest, UserAndPortParts) {
  auto host = [](std::optional<QString> user, int port) {
    HostItem::Fields f;
    f.address = "web-1";
    f.port = port;
    f.username = std::move(user);
    return HostItem("h", Timestamp::epoch(), f);
  };
  const IdentityItem deploy("i", Timestamp::epoch(), IdentityItem::Fields{"Deploy", "deploy"});
  const IdentityItem nameless("j", Timestamp::epoch(), IdentityItem::Fields{"Nameless", ""});
  EXPECT_EQ(endpointOf(host("root", 22)), "root@web-1");
  EXPECT_EQ(endpointOf(host("root", 2222)), "root@web-1:2222");
  EXPECT_EQ(endpointOf(host("root", 2222), &deploy), "deploy@web-1:2222");
  EXPECT_EQ(endpointOf(host("root", 22), &nameless), "root@web-1");
  EXPECT_EQ(endpointOf(host(std::nullopt, 2222)), "web-1:2222");
  EXPECT_EQ(endpointOf(host(QString(), 22), &nameless), "web-1");
}

TEST(ParseDirectEndpointTest, AcceptedAndRefusedTexts) {
  struct Case {
    const char* text;
    std::optional<DirectEndpoint> expected;
  };
  const Case cases[] = {
      {" root@web-1:2222 ", DirectEndpoint{"web-1", 2222, "root"}},
      {"deploy@db", DirectEndpoint{"db", 22, "deploy"}},
      {"root@[::1]:22", DirectEndpoint{"[::1]", 22, "root"}},
      {"root@[fe80::1]", DirectEndpoint{"[fe80::1]", 22, "root"}},
      // Bare IPv6: the last group is part of the address, not a port.
      {"root@fe80::1", DirectEndpoint{"fe80::1", 22, "root"}},
      {"root@::1", DirectEndpoint{"::1", 22, "root"}},
      {"root@2001:db8::2:22", DirectEndpoint{"2001:db8::2:22", 22, "root"}},
      {"a.b_c-d@10.0.0.1:65535", DirectEndpoint{"10.0.0.1", 65535, "a.b_c-d"}},
      {"a@b:0", std::nullopt},
      {"a@b:70000", std::nullopt},
      {"a@b:123456", std::nullopt},
      {"john doe@host", std::nullopt},
      {"host", std::nullopt},
      {"@host", std::nullopt},
      {"root@", std::nullopt},
      {"root@ho st", std::nullopt},
      {"root@web:", std::nullopt},
      {"root@web:ssh", std::nullopt},
      {"root@[::1]:", std::nullopt},
      {"root@[::1]x", std::nullopt},
      {"root@[::1]:99999", std::nullopt},
      {"root@:22", std::nullopt},
      // Brackets only as one pair around the whole address, with something inside.
      {"root@[::1]]", std::nullopt},
      {"root@a]", std::nullopt},
      {"root@]", std::nullopt},
      {"root@[]", std::nullopt},
      {"root@[", std::nullopt},
      {"root@a[b]", std::nullopt},
      {"root@[[::1]]:22", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = parseDirectEndpoint(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->host, c.expected->host);
      EXPECT_EQ(got->port, c.expected->port);
      EXPECT_EQ(got->user, c.expected->user);
    }
  }
}

TEST(FuzzyScoreTest, SubstringsRunsAndMisses) {
  struct Case {
    const char* query;
    const char* text;
    std::optional<int> score;
  };
  const Case cases[] = {
      {"ssh", "ssh-prod", 995},  // 1000 + 3 - 0 - 8
      {"SSH", "ssh-PROD", 995},  // case-insensitive
      {"prod", "ssh-prod", 1000 + 4 - 8 - 8},
      {"sp", "ssh-prod", 4},               // 3 + 3 - 8/4
      {"shp", "ssh-prod", 3 + 3 + 3 - 2},  // s at 0, h at 2: not adjacent, the first s is taken
      {"sro", "ssh-prod", 3 + 3 + 8 - 2},  // r at 5, o right after it
      {"spd", "ssh-prod", 3 + 3 + 3 - 2},
      {"xyz", "ssh-prod", std::nullopt},
      {"pp", "ssh-prod", std::nullopt},  // one p only
      {"", "anything", 0},
      {"", "", 0},
      {"a", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fuzzyScore(c.query, c.text), c.score) << c.query << " in " << c.text;
  // An earlier, shorter hit ranks higher.
  EXPECT_GT(*fuzzyScore("web", "web-1"), *fuzzyScore("web", "old-web-1"));
}

TEST(LabelsTest, EnumerationsAndCodes) {
  EXPECT_EQ(logEventLabel(En, "waiting_network"), "waiting for the network");
  EXPECT_EQ(logEventLabel(Fr, "host_key_added"), QString::fromUtf8("clé d'hôte ajoutée"));
  EXPECT_EQ(logEventLabel(Fr, "mcp_command"), "Commande Claude");
  EXPECT_EQ(logEventLabel(Fr, "something_new"), "something_new");

  EXPECT_EQ(sectionLabel(En, ParcSection::knownHosts), "Known hosts");
  EXPECT_EQ(sectionLabel(Fr, ParcSection::hosts), QString::fromUtf8("Hôtes"));
  EXPECT_EQ(sectionLabel(Fr, ParcSection::snippets), "Snippets");
  EXPECT_EQ(forwardKindLabel(En, PortForwardKind::dynamic), "Dynamic (SOCKS)");
  EXPECT_EQ(forwardKindLabel(Fr, PortForwardKind::remote), "Distante");
  EXPECT_EQ(activePersistenceLabel(Fr, ActivePersistence::tmux), "tmux");
  EXPECT_EQ(activePersistenceLabel(Fr, ActivePersistence::none), "sans persistance");
  EXPECT_EQ(activePersistenceLabel(En, ActivePersistence::unknown), "persistence unknown");

  EXPECT_EQ(syncErrorLabel(En, std::nullopt), "Sync error");
  EXPECT_EQ(syncErrorLabel(Fr, QStringLiteral("unexpected")), "Erreur de synchronisation");
  EXPECT_EQ(syncErrorLabel(En, QStringLiteral("quota_exceeded")),
            "The vault quota is reached on the server (quota_exceeded).");
  EXPECT_EQ(syncErrorLabel(Fr, QStringLiteral("device_other_account")),
            "Coffre d'un autre compte : synchronisation arrêtée");
  EXPECT_EQ(syncErrorLabel(En, QStringLiteral("http_502")), "Sync error (http_502)");
  EXPECT_EQ(syncErrorLabel(Fr, QStringLiteral("http_502")), "Erreur de synchronisation (http_502)");
}

TEST(CountryFlagTest, TwoLettersOnly) {
  EXPECT_EQ(countryFlag(QStringLiteral(" fr ")), QString::fromUcs4(U"\U0001F1EB\U0001F1F7"));
  EXPECT_EQ(countryFlag(QStringLiteral("AZ")), QString::fromUcs4(U"\U0001F1E6\U0001F1FF"));
  for (const char* code : {"FRA", "F1", "", "f"}) EXPECT_EQ(countryFlag(QString::fromUtf8(code)), std::nullopt) << code;
  EXPECT_EQ(countryFlag(QString::fromUtf8("é")), std::nullopt);
  EXPECT_EQ(countryFlag(QString::fromUtf8("éa")), std::nullopt);
  EXPECT_EQ(countryFlag(std::nullopt), std::nullopt);
}

// Records the links the platform launcher is asked to open.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

TEST(OpenExternalUrlTest, OnlyWebLinksReachTheLauncher) {
  UrlRecorder recorder;
  for (const char* scheme : {"http", "https", "file", "mailto"}) {
    QDesktopServices::setUrlHandler(scheme, &recorder, "open");
  }
  EXPECT_FALSE(test::runTask(openExternalUrl(QUrl("file:///etc/passwd"))));
  EXPECT_FALSE(test::runTask(openExternalUrl(QUrl("mailto:a@example.com"))));
  EXPECT_FALSE(test::runTask(openExternalUrl(QUrl("javascript:alert(1)"))));
  EXPECT_TRUE(recorder.opened.isEmpty());
  EXPECT_TRUE(test::runTask(openExternalUrl(QUrl("HTTPS://example.com/a"))));
  EXPECT_TRUE(test::runTask(openExternalUrl(QUrl("http://example.com/"))));
  EXPECT_EQ(recorder.opened.size(), 2);
  for (const char* scheme : {"http", "https", "file", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
}  // namespace quorindal

#include "formatting_test.moc"
