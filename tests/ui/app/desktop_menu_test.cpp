#include "ui/app/desktop_menu.h"
#include "l10n/app_localizations.h"
#include "ui/app/fake_terminal_session.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

const AppLocalizationsEn menuEn;
const AppLocalizationsFr menuFr;

HostItemPtr host(const QString& id, std::optional<qint64> usedAtSecond, QString user = "root") {
  HostItem::Fields fields{.label = "label " + id, .address = id + ".example"};
  if (!user.isEmpty()) fields.username = user;
  if (usedAtSecond) fields.lastConnectedAt = Timestamp::fromMicros(*usedAtSecond * 1000000);
  return std::make_shared<const HostItem>(id, Timestamp::epoch(), fields);
}

// The menu as one line per entry: kind, title and subtitle; "-" for a separator, "(off)" for a
// disabled entry.
QStringList shape(const QList<DesktopMenuEntry>& entries) {
  QStringList lines;
  for (const DesktopMenuEntry& e : entries) {
    if (e.kind == DesktopMenuKind::separator) {
      lines << "-";
      continue;
    }
    QString line = kindName(e.kind) + " " + e.title;
    if (!e.subtitle.isEmpty()) line += " | " + e.subtitle;
    if (!e.enabled) line += " (off)";
    lines << line;
  }
  return lines;
}

TEST(DesktopMenu, WithNothingOpenItSaysSoBetweenSingleSeparators) {
  const DesktopMenuLabels labels = DesktopMenuLabels::of(menuEn);
  EXPECT_EQ(
      shape(buildDesktopMenu({}, {}, labels, true, {})),
      (QStringList{"show Show Quorindal", "-", "header No open session (off)", "-", "newLocalTerminal Local terminal",
                   "newConnection New connection…", "-", "quit Quit Quorindal"}));
  // The dock's menu: neither Show nor Quit, no separator at either end; no local terminal
  // where there are none.
  EXPECT_EQ(shape(buildDesktopMenu({}, {}, labels, false, {}, false)),
            (QStringList{"header No open session (off)", "-", "newConnection New connection…"}));
}

TEST(DesktopMenu, OpenSessionsEditorsAndRecentHosts) {
  auto ssh = std::make_shared<FakeTerminalSession>("s1", "h-open", "web-1");
  auto local = std::make_shared<FakeLocalTerminal>("abc", true);
  QList<HostItemPtr> hosts{host("h-open", 500), host("h-never", std::nullopt), host("h-old", 100),
                           host("h-new", 300, "")};
  const QList<DesktopEditorRef> editors{{"e1", "site", "web-1"}};
  const QList<DesktopMenuEntry> menu =
      buildDesktopMenu(editors, hosts, DesktopMenuLabels::of(menuEn), true, {ssh, local});
  // The open host is left out of the recent ones even though it was used last; one never used
  // is never listed; newest first; the address alone without a user name.
  EXPECT_EQ(
      shape(menu),
      (QStringList{"show Show Quorindal", "-", "terminal web-1 | root@10.0.0.5:22",
                   "localTerminal This device | /bin/sh", "editor Editor · site | web-1", "-",
                   "recentHost label h-new | h-new.example", "recentHost label h-old | root@h-old.example", "-",
                   "newLocalTerminal Local terminal", "newConnection New connection…", "-", "quit Quit Quorindal"}));
  // A local terminal's key is a session key like an SSH session's, its symbol its own.
  EXPECT_EQ(menu[3].key(), "session:local-abc");
  EXPECT_EQ(menu[3].sfSymbol(), "desktopcomputer");
  EXPECT_EQ(menu[4].key(), "editor:e1");
  EXPECT_EQ(menu[6].key(), "host:h-new");
  // The tray shows an editor's title alone, any other entry with its subtitle.
  EXPECT_EQ(trayLabel(menu[4]), "Editor · site");
  EXPECT_EQ(trayLabel(menu[2]), "web-1  root@10.0.0.5:22");
}

TEST(DesktopMenu, KeepsTheTenHostsUsedLast) {
  QList<HostItemPtr> hosts;
  for (int i = 1; i <= 11; ++i) hosts << host(QString("h%1").arg(i), i);
  QStringList listed;
  for (const DesktopMenuEntry& e : buildDesktopMenu({}, hosts, DesktopMenuLabels::of(menuEn), false, {}, false)) {
    if (e.kind == DesktopMenuKind::recentHost) listed << e.id;
  }
  EXPECT_EQ(listed, (QStringList{"h11", "h10", "h9", "h8", "h7", "h6", "h5", "h4", "h3", "h2"}));
}

TEST(DesktopMenu, ChannelMapsAndFrenchLabels) {
  const QList<DesktopMenuEntry> menu = buildDesktopMenu({}, {}, DesktopMenuLabels::of(menuFr), true, {});
  EXPECT_EQ(shape(menu).first(), "show Afficher Quorindal");
  EXPECT_EQ(shape(menu).last(), "quit Quitter Quorindal");
  EXPECT_EQ(menu[2].title, "Aucune session ouverte");
  EXPECT_EQ(menu[2].toChannel(), (QVariantMap{{"key", "header"},
                                              {"kind", "header"},
                                              {"title", "Aucune session ouverte"},
                                              {"subtitle", ""},
                                              {"symbol", ""},
                                              {"enabled", false}}));
  EXPECT_EQ(desktopMenuSeparator().toChannel().value("key"), "sep");
  EXPECT_EQ(menu.last().toChannel().value("symbol"), "power");
}

}  // namespace
