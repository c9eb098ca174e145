#pragma once

// What the assistant pane shows of a chat, as plain values: the agents' labels and marks, the
// status line with its install hint, a tool card's words. The pane only lays these out.

#include "ai/ai_chat.h"
#include "ui/theme/brand_mark.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

class AppLocalizations;

// The same in both languages.
QString aiAgentLabel(AiAgentKind kind);
BrandMark aiAgentMark(AiAgentKind kind);

struct AiStatusLine {
  QString text;
  std::optional<QString> installCommand;  // shown below, selectable, when the agent is missing or stopped
  bool operator==(const AiStatusLine&) const = default;
};

// `place` is the host session's title, or none for this computer.
AiStatusLine aiStatusLine(const AppLocalizations& t, AiAgentKind kind, const AiChatState& state,
                          const std::optional<QString>& place);

// A tool card: its title (the tool kind when the title is empty), its first three paths, its
// status word (empty when none).
struct AiToolCard {
  QString title;
  QStringList paths;
  QString status;
  bool operator==(const AiToolCard&) const = default;
};
AiToolCard aiToolCard(const AppLocalizations& t, const AiChatEntry& entry);

// Whether the composer sends on this press: a plain Enter while the chat is ready, with text.
bool aiComposerSends(const QString& text, AiChatStatus status);

}  // namespace quorindal
