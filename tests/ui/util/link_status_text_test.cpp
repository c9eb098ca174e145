#include "ui/util/link_status_text.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const AppLocalizationsEn en;
const AppLocalizationsFr fr;

LinkStatus status(LinkState state, int attempt = 0, std::optional<QString> reason = std::nullopt) {
  LinkStatus s;
  s.state = state;
  s.attempt = attempt;
  s.reason = std::move(reason);
  return s;
}

TEST(LinkStatusTextTest, StateTexts) {
  const struct {
    const AppLocalizations* l10n;
    LinkStatus status;
    QString text;
  } cases[] = {
      {&en, status(LinkState::connecting), "Connecting"},
      {&en, status(LinkState::connecting, 2), "Connecting, attempt 2"},
      {&fr, status(LinkState::connecting, 2), "Connexion, tentative 2"},
      {&en, status(LinkState::connected), "Connected"},
      {&en, status(LinkState::reconnecting), "Reconnecting, attempt 0"},
      {&en, status(LinkState::offline), "Offline, resumes automatically"},
      {&en, status(LinkState::failed, 0, "unreachable"), "Failed: host unreachable"},
      {&en, status(LinkState::failed), "Failed: unknown cause"},
      {&fr, status(LinkState::failed), "Échec : cause inconnue"},
      {&en, status(LinkState::failed, 0, "host_key_rejected"), "Failed: host key refused"},
      {&fr, status(LinkState::failed, 0, "host_key_rejected"), "Échec : clé d'hôte refusée"},
      {&en, status(LinkState::closed, 0, "host_removed"), "Closed"},
      {&fr, status(LinkState::closed), "Fermé"},
  };
  for (const auto& c : cases) EXPECT_EQ(linkStatusText(*c.l10n, c.status), c.text) << c.text.toStdString();
  EXPECT_EQ(linkReasonText(en, QString("Timeout")), "unknown cause") << "codes compare exactly";
  EXPECT_EQ(linkReasonText(en, QString("host_removed")), "host deleted from the vault");
  EXPECT_EQ(linkReasonText(fr, QString("host_removed")), "hôte supprimé du coffre");
}

TEST(LinkStatusTextTest, PathTextNamesTheForcedPathWhileUsedOrTried) {
  LinkStatus s = status(LinkState::connected);
  EXPECT_EQ(linkPathText(en, s), std::nullopt);
  s.forcedPath = HostPath("  ", "10.0.0.5", 22);
  EXPECT_EQ(pathDisplayName(*s.forcedPath), "10.0.0.5:22");
  EXPECT_EQ(linkPathText(en, s), QString("via 10.0.0.5:22"));
  s.forcedPath = HostPath(" office ", "10.0.0.5", 22);
  s.state = LinkState::reconnecting;
  EXPECT_EQ(linkPathText(fr, s), QString("essai office…"));
  for (LinkState state : {LinkState::failed, LinkState::offline, LinkState::closed}) {
    s.state = state;
    EXPECT_EQ(linkPathText(en, s), std::nullopt);
  }
}

const Timestamp kNow = Timestamp::fromMicros(1'800'000'000'000'000);

LinkStatus retrying(LinkState state, int attempt, std::optional<QString> reason, std::optional<qint64> retryInMicros,
                    bool waiting = false) {
  LinkStatus s = status(state, attempt, std::move(reason));
  if (retryInMicros) s.nextRetryAt = kNow.addMicros(*retryInMicros);
  s.waiting = waiting;
  return s;
}

TEST(LinkStatusTextTest, DetailTextAddsReasonAndCountdownWhileRetrying) {
  const struct {
    const AppLocalizations* l10n;
    LinkStatus status;
    QString text;
  } cases[] = {
      {&en, status(LinkState::connecting), "Connecting"},
      {&en, retrying(LinkState::connecting, 2, "timeout", 4'200'000),
       "Connecting, attempt 2 · timed out · retrying in 5 s"},
      {&en, retrying(LinkState::reconnecting, 3, "unreachable", 4'000'000),
       "Reconnecting, attempt 3 · host unreachable · retrying in 4 s"},
      {&fr, retrying(LinkState::reconnecting, 3, "unreachable", 4'000'000),
       "Reconnexion, tentative 3 · hôte injoignable · nouvel essai dans 4 s"},
      {&en, retrying(LinkState::reconnecting, 1, std::nullopt, 1'000), "Reconnecting, attempt 1 · retrying in 1 s"},
      {&en, retrying(LinkState::reconnecting, 1, std::nullopt, 1'001'000), "Reconnecting, attempt 1 · retrying in 2 s"},
      {&en, retrying(LinkState::reconnecting, 1, std::nullopt, 999), "Reconnecting, attempt 1 · retrying in 0 s"},
      {&en, retrying(LinkState::reconnecting, 1, std::nullopt, -5'000'000),
       "Reconnecting, attempt 1 · retrying in 0 s"},
      {&en, retrying(LinkState::reconnecting, 1, std::nullopt, std::nullopt), "Reconnecting, attempt 1 · retrying now"},
      {&fr, retrying(LinkState::reconnecting, 1, std::nullopt, std::nullopt),
       "Reconnexion, tentative 1 · nouvel essai en cours"},
      {&en, retrying(LinkState::reconnecting, 2, "timeout", 3'000'000, true), "Waiting for the network… · timed out"},
      {&fr, retrying(LinkState::reconnecting, 2, std::nullopt, std::nullopt, true), "Attente du réseau…"},
      {&en, retrying(LinkState::failed, 2, "timeout", 3'000'000), "Failed: timed out"},
      {&en, retrying(LinkState::offline, 2, "timeout", 3'000'000), "Offline, resumes automatically"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(linkStatusDetailText(*c.l10n, c.status, kNow), c.text) << c.text.toStdString();
  }
}

TEST(LinkStatusTextTest, TailscaleHintOnlyForUnreachableVpnAddresses) {
  const QString vpn = QStringLiteral("100.101.102.103");
  const struct {
    LinkStatus status;
    QString address;
    bool hint;
  } cases[] = {
      {retrying(LinkState::reconnecting, 1, "unreachable", 3'000'000), vpn, true},
      {retrying(LinkState::connecting, 1, "timeout", 3'000'000), vpn, true},
      {status(LinkState::failed, 0, "timeout"), vpn, true},
      {status(LinkState::connecting, 0, "timeout"), vpn, false},
      {retrying(LinkState::reconnecting, 1, "auth_failed", 3'000'000), vpn, false},
      {retrying(LinkState::reconnecting, 1, "unreachable", 3'000'000), "192.168.1.4", false},
      {status(LinkState::connected, 0, "unreachable"), vpn, false},
  };
  for (const auto& c : cases) {
    const std::optional<QString> hint = linkHintText(fr, c.status, c.address);
    EXPECT_EQ(hint.has_value(), c.hint) << c.address.toStdString() << " " << toString(c.status.state).toStdString();
    if (hint) {
      EXPECT_EQ(*hint, "Adresse Tailscale : vérifiez que le VPN est actif sur cet appareil.");
    }
  }
}

}  // namespace
}  // namespace quorindal
