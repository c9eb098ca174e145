/*
 * Turns the state of a chat into the words and marks the pane shows, without keeping anything
 * between calls: the same arguments and language give the same result. aiStatusLine builds on
 * aiAgentLabel for the agent's name and on AiAgents for its install command, and aiToolCard does
 * the like for one transcript entry. aiComposerSends holds the rule for when typed text may go
 * out.
 */
#include "ui/screens/ai/ai_pane_model.h"

#include "l10n/app_localizations.h"
#include "ui/screens/ai/ai_texts.h"

namespace quorindal {

QString aiAgentLabel(AiAgentKind kind) {
  switch (kind) {
    case AiAgentKind::claudeCode:
      return QStringLiteral("Claude Code");
    case AiAgentKind::codex:
      return QStringLiteral("Codex");
    case AiAgentKind::gemini:
      return QStringLiteral("Gemini CLI");
    case AiAgentKind::zaiClaudeCode:
      return QStringLiteral("Z.ai GLM");
  }
  // Reached when the kind matches no case above; aiAgentMark falls back to the same agent, so
  // label and mark still agree.
  return QStringLiteral("Claude Code");
}

BrandMark aiAgentMark(AiAgentKind kind) {
  switch (kind) {
    case AiAgentKind::claudeCode:
      return BrandMark::claudeCode;
    case AiAgentKind::codex:
      return BrandMark::codex;
    case AiAgentKind::gemini:
      return BrandMark::gemini;
    case AiAgentKind::zaiClaudeCode:
      return BrandMark::zai;
  }
  return BrandMark::claudeCode;
}

AiStatusLine aiStatusLine(const AppLocalizations& t, AiAgentKind kind, const AiChatState& state,
                          const std::optional<QString>& place) {
  const QString agent = aiAgentLabel(kind);
  const QString where = place.value_or(t.text(ai_texts::thisComputer));
  switch (state.status) {
    // Idle reads as starting too, so the line has words before the agent has begun.
    case AiChatStatus::idle:
    case AiChatStatus::starting:
      return {t.text(ai_texts::starting, {{"agent", agent}, {"place", where}}), std::nullopt};
    case AiChatStatus::ready:
      // The name the chat state carries wins over our own label, which stands in until there is
      // one.
      return {t.text(ai_texts::ready, {{"name", state.agentName.value_or(agent)}, {"place", where}}), std::nullopt};
    case AiChatStatus::running:
      return {t.text(ai_texts::working), std::nullopt};
    case AiChatStatus::failed:
      // Only a failed chat gets past this switch; the reason for the failure picks the words
      // below.
      break;
  }
  const QString install = AiAgents::of(kind).install;
  // A failure without a recorded reason is worded as a plain failure to start.
  switch (state.failure.value_or(AiChatFailure::other)) {
    case AiChatFailure::notInstalled:
      return {t.text(ai_texts::notInstalled, {{"agent", agent}}), install};
    case AiChatFailure::exited:
      // An agent that stopped gets the install command as well, since the text asks to check its
      // installation.
      return {t.text(ai_texts::exited, {{"agent", agent}}), install};
    case AiChatFailure::loginRequired:
      return {t.text(ai_texts::loginRequired, {{"agent", agent}}), std::nullopt};
    case AiChatFailure::keyRequired:
      return {t.text(ai_texts::keyRequired, {{"agent", agent}}), std::nullopt};
    case AiChatFailure::notConnected:
      return {t.text(ai_texts::notConnected), std::nullopt};
    case AiChatFailure::other:
      break;
  }
  return {t.text(ai_texts::couldNotStart, {{"agent", agent}}), std::nullopt};
}

AiToolCard aiToolCard(const AppLocalizations& t, const AiChatEntry& entry) {
  AiToolCard card;
  card.title = entry.text.isEmpty() ? entry.toolKind.value_or(QString()) : entry.text;
  // Five paths give the first three; a shorter list is taken whole, as mid stops at its end.
  card.paths = entry.paths.mid(0, 3);
  if (entry.status) {
    switch (*entry.status) {
      case AcpToolStatus::pending:
        card.status = t.text(ai_texts::toolPending);
        break;
      case AcpToolStatus::inProgress:
        card.status = t.text(ai_texts::toolRunning);
        break;
      case AcpToolStatus::completed:
        card.status = t.text(ai_texts::toolDone);
        break;
      case AcpToolStatus::failed:
        card.status = t.text(ai_texts::toolFailed);
        break;
    }
  }
  return card;
}

bool aiComposerSends(const QString& text, AiChatStatus status) {
  // Blanks and line breaks alone do not count as text: " \n" sends nothing. Trimming serves this
  // test only and leaves the text as typed.
  return status == AiChatStatus::ready && !text.trimmed().isEmpty();
}

}  // namespace quorindal
