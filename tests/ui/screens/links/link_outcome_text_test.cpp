// What the link screens say about codes, target states and outcomes, in both languages.
#include "ui/screens/links/link_outcome_text.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// Checks the words made from link codes, target states and whole links, by calling the text
// functions directly with hand-built links, without a window. target() and linkOf() build the
// input, and all links share one expiry, so the expected texts can spell out the time.
const AppLocalizationsEn en;
const AppLocalizationsFr fr;

SessionLinkTarget target(const QString& alias, SessionLinkState state, std::optional<QString> code = std::nullopt) {
  return {.alias = alias, .mechanism = LinkMechanism::ephemeralKey, .hostId = "h", .state = state, .errorCode = code};
}

SessionLink linkOf(QList<SessionLinkTarget> targets, SessionLinkState state,
                   std::optional<QString> code = std::nullopt) {
  // Built from local time and stored as UTC, so the texts must convert back to local time to show
  // 17:45, whatever the machine's zone. The 30 seconds show that the minute is cut, not rounded to
  // 17:46.
  const QDateTime expiry = QDateTime(QDate(2026, 5, 1), QTime(17, 45, 30)).toUTC();  // 17:45 local
  return {.id = "id", .targets = std::move(targets), .expiresAt = expiry, .state = state, .errorCode = code};
}

TEST(LinkOutcomeTextTest, CodesHaveWordsUnknownOnesStayAsTheyAre) {
  EXPECT_EQ(links::linkReasonText(en, QString("ephemeral_key_not_allowed")), "ephemeral key disabled in settings");
  EXPECT_EQ(links::linkReasonText(fr, QString("target_not_verified")), "hôte non vérifié");
  // A code without words of its own is shown raw, while a missing code becomes "unknown cause".
  EXPECT_EQ(links::linkReasonText(en, QString("invalid_target")), "invalid_target");
  EXPECT_EQ(links::linkReasonText(en, std::nullopt), "unknown cause");
  EXPECT_EQ(linkMechanismText(fr, LinkMechanism::agent), "transfert d'agent");
}

TEST(LinkOutcomeTextTest, TargetStatesNameTheExpiryTime) {
  struct Case {
    SessionLinkTarget target;
    const char* en;
    const char* fr;
  };
  // A failed target normally gives its reason, but with "revoke_failed" it names the expiry
  // instead, as an active one does.
  const QList<Case> cases = {
      {target("a", SessionLinkState::active), "active until 17:45", "active jusqu'à 17:45"},
      {target("a", SessionLinkState::failed, "revoke_failed"), "failed, expires at 17:45", "échec, expirera à 17:45"},
      {target("a", SessionLinkState::failed, "unreachable"), "failed: unreachable", "échec : injoignable"},
      {target("a", SessionLinkState::provisioning), "installing", "installation"},
  };
  for (const Case& c : cases) {
    // The time comes from the link, since the target is built without one.
    const SessionLink link = linkOf({c.target}, SessionLinkState::active);
    EXPECT_EQ(linkTargetStateText(en, link, c.target), c.en);
    EXPECT_EQ(linkTargetStateText(fr, link, c.target), c.fr);
  }
}

TEST(LinkOutcomeTextTest, ToastsSayWhatWorkedAndWhatDidNot) {
  const SessionLink partly =
      linkOf({target("db", SessionLinkState::active), target("web", SessionLinkState::failed, "unreachable")},
             SessionLinkState::active);
  EXPECT_EQ(linkOutcomeToast(en, partly), "Link active: db. web: unreachable");
  EXPECT_EQ(activeLinkCount({partly}), 1);
  // The target's own code wins over the link's "no_target" in the toast.
  const SessionLink refused = linkOf({target("db", SessionLinkState::failed, "ephemeral_key_not_allowed")},
                                     SessionLinkState::failed, "no_target");
  EXPECT_EQ(linkOutcomeToast(en, refused), "Link failed: ephemeral key disabled in settings");
  // With neither targets nor a code there is still a sentence, using the unknown cause.
  EXPECT_EQ(linkOutcomeToast(fr, linkOf({}, SessionLinkState::failed)), "Liaison impossible : cause inconnue");
  EXPECT_EQ(activeLinkCount({refused}), 0);

  // No links gives no text at all, not an empty one.
  EXPECT_EQ(linkOutcomeAfterCloseText(en, {}), std::nullopt);
  EXPECT_EQ(
      linkOutcomeAfterCloseText(en, {linkOf({target("db", SessionLinkState::revoked)}, SessionLinkState::revoked)}),
      "Links revoked");
  // One link was revoked and the other was not: the failed revocation decides the text.
  EXPECT_EQ(linkOutcomeAfterCloseText(
                fr, {linkOf({target("db", SessionLinkState::revoked)}, SessionLinkState::revoked),
                     linkOf({target("x", SessionLinkState::failed, "revoke_failed")}, SessionLinkState::failed)}),
            "Révocation incomplète, expire à 17:45");
}

}  // namespace
}  // namespace quorindal
