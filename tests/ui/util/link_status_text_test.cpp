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
      {&en, status(LinkState::failed, 0, "host_key_rejected"), "Failed: unknown cause"},
      {&fr, status(LinkState::closed), "Fermé"},
  };
  for (const auto& c : cases) EXPECT_EQ(linkStatusText(*c.l10n, c.status), c.text) << c.text.toStdString();
  EXPECT_EQ(linkReasonText(en, QString("Timeout")), "unknown cause") << "codes compare exactly";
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

}  // namespace
}  // namespace quorindal
