#pragma once

// What the demo's shells print: the login banner, the answer to a typed line and the scrollback
// of a session taken over from another device. Terminal text with CR LF line ends and ANSI
// colours, ready for the terminal emulator.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal::demo {

// The remote prompt: bold green user@host, a colon, bold blue folder, "$ ".
QString demoPrompt(const QString& user, const QString& host, const QString& folder = QStringLiteral("~"));
// `multiplexer`: "tmux", another name for screen, or none.
QStringList fakeLoginBanner(const QString& user, const QString& host, const std::optional<QString>& multiplexer);
// Empty for no output.
QString fakeCommandOutput(const QString& line, const QString& user, const QString& host);
QStringList fakeHandoffScrollback(const QString& user, const QString& hostLabel);

}  // namespace quorindal::demo
