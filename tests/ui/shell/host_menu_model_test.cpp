/*
 * Checks the host menu as plain data, without a window: which actions a host offers, in which
 * order, and how they read. labels() turns an action list into English text, so each expectation
 * shows the menu as a user would see it. The title and copy label are checked in English and
 * French.
 */
#include "ui/shell/host_menu_model.h"

#include "l10n/app_localizations.h"
#include "shell_support.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const AppLocalizationsEn hostMenuEn;
const AppLocalizationsFr hostMenuFr;

QStringList labels(const std::vector<std::optional<HostMenuAction>>& items) {
  QStringList result;
  // An empty entry is a separator, written as dashes so that its position is compared too.
  for (const auto& item : items) result << (item ? hostMenuLabel(hostMenuEn, *item) : QString("---"));
  return result;
}

TEST(HostMenuModelTest, ConflictCopiesStartWithTheirTwoEntriesAndPathsAddConnectVia) {
  const HostItem plain("h", Timestamp(), {.label = "web", .address = "10.0.0.5"});
  EXPECT_EQ(labels(hostMenuActions(plain, false, false)),
            QStringList({"Connect", "New session", "Duplicate", "Move to group", "Copy SSH command", "---", "Delete"}));

  // Nothing but the ending of the label marks this host as a conflict copy.
  const HostItem conflict("h", Timestamp(),
                          {.label = "web (conflict)",
                           .address = "10.0.0.5",
                           .paths = {HostPath("", "10.0.0.5", 22), HostPath("office", "192.168.1.5", 22)}});
  // Both flags are on here and off above. The conflict entries come on top of the usual ones, so
  // "Delete" still closes the menu.
  EXPECT_EQ(labels(hostMenuActions(conflict, true, true)),
            QStringList({"Keep this version", "Delete this copy", "---", "Connect", "Connect via…", "New session",
                         "Link to the current session", "Edit", "Duplicate", "Move to group", "Copy SSH command", "---",
                         "Delete"}));
}

TEST(HostMenuModelTest, TitlesAndCopyLabelsInBothLanguages) {
  EXPECT_EQ(deleteHostTitle(hostMenuEn, "web"), "Delete \"web\"? Irreversible.");
  // The quotation marks belong to the translation, so the label is passed in bare.
  EXPECT_EQ(deleteHostTitle(hostMenuFr, "web"), "Supprimer « web » ? Irréversible.");
  EXPECT_EQ(duplicateHostLabel(hostMenuEn, "web"), "web (copy)");
  EXPECT_EQ(duplicateHostLabel(hostMenuFr, "web"), "web (copie)");
}

}  // namespace
}  // namespace quorindal::test
