/*
 * Pins the words a notice is shown with, in English and French: title, body and the label of its
 * action button. Each text is worked out from the notice's code and its string arguments alone, so
 * the tests build bare notices and compare whole strings. Much of the table is about arguments
 * that are absent or unknown, where a readable text must still come out.
 */
#include "ui/shell/notice_texts.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const AppLocalizationsEn en;
const AppLocalizationsFr fr;

// The fixed id plays no part in the texts; leaving out args gives the notice with no arguments
// that the fallback cases need.
VoNotice notice(const QString& code, NoticeArgs args = {}) { return VoNotice{.id = "n", .code = code, .args = args}; }

TEST(NoticeTextsTest, TitlesAndBodiesByCode) {
  // An unknown code becomes the title itself, with an empty body, and an unknown account event
  // does the same with its event name. A missing host leaves its place in the title empty, while a
  // missing reason reads "unknown cause". For sync_error, a code argument is quoted in the body in
  // parentheses, and without one a general sentence stands in.
  const struct {
    const AppLocalizations* l10n;
    VoNotice notice;
    QString title;
    QString body;
  } cases[] = {
      {&en, notice("made_up"), "made_up", ""},
      {&en, notice("host_failed"), "Connection given up: ", "Last attempt: unknown cause."},
      {&fr, notice("host_failed", {{"host", "web"}, {"reason", "timeout"}}), "Connexion abandonnée : web",
       "Dernière tentative : délai dépassé."},
      {&en, notice("sync_error", {{"code", "conflict"}}), "Sync error", "Sync error (conflict)"},
      {&en, notice("sync_error"), "Sync error", "The sync stopped on an unexpected error. The detail is below."},
      {&fr, notice("sync_error", {{"code", "quota_exceeded"}}), "Erreur de synchronisation",
       "Le quota du coffre est atteint sur le serveur (quota_exceeded)."},
      {&en, notice("file_failed", {{"path", "/etc/hosts"}}), "File transfer failed", "/etc/hosts"},
      {&fr, notice("remote_terminal_opened", {{"device", "Mac"}}), "Mac a ouvert un terminal ici",
       "Il s'affiche dans le panneau de droite : vous voyez tout et pouvez prendre la main."},
      {&en, notice("mcp_command", {{"host", "db"}, {"command", "uptime"}}), "Claude asks for a command on db",
       "uptime"},
      {&en, notice("account_event", {{"event", "new_device"}, {"device", "Pixel"}}), "New device: Pixel",
       "A security e-mail was sent."},
      {&en, notice("account_event", {{"event", "new_device"}, {"device", "Pixel"}, {"this_device", "true"}}),
       "New device: Pixel", "this device"},
      {&fr, notice("account_event", {{"event", "new_country"}, {"place", "Lyon"}, {"device", "Pixel"}}),
       "Connexion depuis un nouveau pays : Lyon", "Pixel · Lyon"},
      {&en, notice("account_event", {{"event", "something_new"}}), "something_new", "A security e-mail was sent."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(noticeTitle(*c.l10n, c.notice), c.title) << c.notice.code.toStdString();
    EXPECT_EQ(noticeBody(*c.l10n, c.notice), c.body) << c.notice.code.toStdString();
  }
}

TEST(NoticeTextsTest, UpdateNotesFallBackToTheOtherLanguageThenToAStockLine) {
  // The spaces and line break around the English notes are there to be trimmed. Notes holding
  // nothing but spaces count as absent, which is why the French reader below gets the English
  // text.
  const NoticeArgs both{{"version", "2.1.0"}, {"notes_en", " Faster sync \n"}, {"notes_fr", "Synchro plus rapide"}};
  EXPECT_EQ(noticeTitle(fr, notice("update_available", both)), "Mise à jour disponible : Quorindal 2.1.0");
  EXPECT_EQ(noticeBody(en, notice("update_available", both)), "Faster sync");
  EXPECT_EQ(noticeBody(fr, notice("update_available", both)), "Synchro plus rapide");
  EXPECT_EQ(noticeBody(fr, notice("update_available", {{"notes_en", "Faster sync"}, {"notes_fr", "  "}})),
            "Faster sync");
  EXPECT_EQ(noticeBody(fr, notice("update_available")), "Corrections et améliorations.");
}

TEST(NoticeTextsTest, ActionLabels) {
  EXPECT_EQ(noticeActionLabel(en, VoNoticeAction::downloadUpdate, notice("update_available")), "Download");
  // The channel argument changes the wording of the same action, so the label depends on the
  // notice and not only on the action.
  EXPECT_EQ(noticeActionLabel(fr, VoNoticeAction::downloadUpdate, notice("update_available", {{"channel", "apple"}})),
            "Mettre à jour");
  EXPECT_EQ(noticeActionLabel(en, VoNoticeAction::retrySync, notice("sync_error")), "Sync now");
  EXPECT_EQ(noticeActionLabel(fr, VoNoticeAction::openHost, notice("host_failed")), "Voir l'hôte");
}

}  // namespace
}  // namespace quorindal
