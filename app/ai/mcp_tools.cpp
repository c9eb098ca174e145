/*
 * Turns a tool name with JSON arguments into either a JSON answer or a plan for a command. read
 * builds its lists from the vault and the session manager; plan resolves the host first, then the
 * command text, then the time limit, and stops at the first thing it cannot resolve. Both check
 * that the vault is unlocked before they look at the arguments, and both report a refusal by
 * throwing through refuse.
 */
#include "ai/mcp_tools.h"

#include "ssh/manager/command_result.h"
#include "ssh/manager/session_manager.h"
#include "vault/group_item.h"
#include "vault/identity_item.h"
#include "vault/live_session_item.h"
#include "vault/snippet_item.h"
#include "vault/vault_repository.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorindal {
namespace {

// The value when it is text with something besides blanks (not trimmed), else none.
std::optional<QString> stringArgument(const Json& arguments, const char* key) {
  const Json* value = memberOf(arguments, key);
  // A value of another type is treated like a missing one, so a number sent as "query" counts as
  // no query.
  if (!value || !value->is_string()) return std::nullopt;
  QString text = QString::fromStdString(value->get<std::string>());
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

Json textOrNull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

Json tagsOf(const QStringList& tags) {
  Json list = Json::array();
  for (const QString& tag : tags) list.push_back(tag.toStdString());
  return list;
}

template <class T>
void sortByLabel(QList<std::shared_ptr<const T>>& items) {
  // Comparing in lower case gives "alpha", "Beta", "gamma", where a plain comparison would put
  // "Beta" first. The stable sort leaves labels that differ only in case in the vault's order.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a->label().toLower() < b->label().toLower(); });
}

// Because it never returns, callers can dereference an optional or a pointer right after the check
// that calls it.
[[noreturn]] void refuse(const char* code, const QString& message = {}) {
  throw CommandRunException(QString::fromLatin1(code), message);
}

}  // namespace

// Keep these names in step with the branches of read: one accepted here but not handled there ends
// in "invalid_arguments".
bool McpToolHandler::isReadingTool(const QString& tool) {
  return tool == QLatin1String("list_hosts") || tool == QLatin1String("list_sessions") ||
         tool == QLatin1String("list_snippets");
}

bool McpToolHandler::isCommandTool(const QString& tool) {
  return tool == QLatin1String("run_command") || tool == QLatin1String("run_snippet");
}

Json McpToolHandler::read(const McpRelayRequest& request) const {
  if (vault_.status().value() != VaultStatus::unlocked) refuse("locked");
  std::optional<QString> query = stringArgument(request.arguments, "query");
  // Lowered once here, because hosts and snippets lower only their own text before they search it.
  if (query) query = query->toLower();
  if (request.tool == QLatin1String("list_hosts")) return Json{{"hosts", hosts(query)}};
  // sessions takes no query, so one sent with this tool has no effect.
  if (request.tool == QLatin1String("list_sessions")) return sessions();
  if (request.tool == QLatin1String("list_snippets")) return Json{{"snippets", snippets(query)}};
  refuse("invalid_arguments");
}

Json McpToolHandler::hosts(const std::optional<QString>& query) const {
  // Built once, so each host below needs a hash lookup instead of a search through the groups.
  QHash<QString, QString> groupLabels;
  for (const auto& group : vault_.allOf<GroupItem>()) groupLabels.insert(group->id(), group->label());
  QSet<QString> connected;
  for (const TerminalSessionPtr& session : sessions_.sessions().value()) {
    const std::optional<QString> hostId = session->hostId();
    // One connected session is enough to mark a host as connected; sessions without a host id are
    // passed over.
    if (hostId && session->state() == LinkState::connected) connected.insert(*hostId);
  }
  auto items = vault_.allOf<HostItem>();
  sortByLabel(items);
  Json list = Json::array();
  for (const auto& host : items) {
    // A group id that no longer leads to a group in the vault gives a null group, not a bare id.
    const std::optional<QString> group = host->groupId() && groupLabels.contains(*host->groupId())
                                             ? std::optional(groupLabels.value(*host->groupId()))
                                             : std::nullopt;
    if (query) {
      QStringList words{host->label(), host->address()};
      if (group) words << *group;
      words << host->tags();
      // The query is one substring of all the words joined by blanks, not a list of terms, so it
      // may span two fields: label "Web" with address "db1" matches "web db", but "db web" does
      // not.
      if (!words.join(QLatin1Char(' ')).toLower().contains(*query)) continue;
    }
    list.push_back(Json{{"id", host->id().toStdString()},
                        {"label", host->label().toStdString()},
                        {"group", textOrNull(group)},
                        {"tags", tagsOf(host->tags())},
                        {"address", host->address().toStdString()},
                        {"port", host->port()},
                        {"username", textOrNull(usernameOf(*host))},
                        {"connected", connected.contains(host->id())}});
  }
  return list;
}

Json McpToolHandler::snippets(const std::optional<QString>& query) const {
  auto items = vault_.allOf<SnippetItem>();
  sortByLabel(items);
  Json list = Json::array();
  for (const auto& snippet : items) {
    if (query) {
      // The script is searched as well, so a snippet can be found by a command inside it.
      QStringList words{snippet->label(), snippet->script()};
      words << snippet->tags();
      if (!words.join(QLatin1Char(' ')).toLower().contains(*query)) continue;
    }
    list.push_back(Json{{"id", snippet->id().toStdString()},
                        {"label", snippet->label().toStdString()},
                        {"script", snippet->script().toStdString()},
                        {"tags", tagsOf(snippet->tags())}});
  }
  return list;
}

Json McpToolHandler::sessions() const {
  QHash<QString, QString> hostLabels;
  for (const auto& host : vault_.allOf<HostItem>()) hostLabels.insert(host->id(), host->label());
  const auto labelOf = [&](const std::optional<QString>& hostId) -> Json {
    // A session whose host is gone from the vault keeps its host_id but gets a null label.
    return hostId && hostLabels.contains(*hostId) ? Json(hostLabels.value(*hostId).toStdString()) : Json(nullptr);
  };
  Json tabs = Json::array();
  for (const TerminalSessionPtr& session : sessions_.sessions().value()) {
    const std::optional<QString> hostId = session->hostId();
    tabs.push_back(Json{{"title", session->title().toStdString()},
                        {"host", labelOf(hostId)},
                        {"host_id", textOrNull(hostId)},
                        {"state", linkStateName(session->state()).toStdString()}});
  }
  Json kept = Json::array();
  for (const auto& live : vault_.allOf<LiveSessionItem>()) {
    const auto& f = live->fields();
    // Only sessions with a detach time are listed; "since" below dereferences it and relies on
    // this skip.
    if (!f.detachedAt) continue;
    // An empty host id becomes an empty optional, so the answer carries null for it and not an
    // empty text.
    const std::optional<QString> hostId = f.hostId.isEmpty() ? std::nullopt : std::optional(f.hostId);
    kept.push_back(Json{{"title", f.title.toStdString()},
                        {"host", labelOf(hostId)},
                        {"host_id", textOrNull(hostId)},
                        {"device", f.deviceName.toStdString()},
                        {"since", f.detachedAt->toDateTime().toUTC().toString(Qt::ISODateWithMs).toStdString()}});
  }
  return Json{{"open_tabs", tabs}, {"kept_sessions", kept}};
}

std::shared_ptr<const HostItem> McpToolHandler::resolveHost(const QString& query) const {
  const auto hosts = vault_.allOf<HostItem>();
  // The id is compared exactly as given, before any trimming or lowering, and comes first, so a
  // label that equals another host's id cannot hide that host.
  for (const auto& host : hosts)
    if (host->id() == query) return host;
  const QString wanted = query.trimmed().toLower();
  QList<std::shared_ptr<const HostItem>> byLabel;
  for (const auto& host : hosts)
    if (host->label().toLower() == wanted) byLabel << host;
  if (byLabel.size() == 1) return byLabel.front();
  if (byLabel.size() > 1) return nullptr;  // ambiguous: addresses are not tried
  QList<std::shared_ptr<const HostItem>> byAddress;
  for (const auto& host : hosts) {
    const QString address = host->address().toLower();
    // For "db1" on port 2222 both "db1" and "DB1:2222" match. If two hosts share that address on
    // different ports, the bare address matches twice and finds nothing, while the form with the
    // port picks one.
    if (address == wanted || address + QLatin1Char(':') + QString::number(host->port()) == wanted) byAddress << host;
  }
  return byAddress.size() == 1 ? byAddress.front() : nullptr;
}

std::optional<QString> McpToolHandler::usernameOf(const HostItem& host) const {
  if (host.identityId()) {
    const auto identity = vault_.byId<IdentityItem>(*host.identityId());
    if (!identity) return std::nullopt;
    return identity->username();
  }
  return host.username();
}

McpCommandPlan McpToolHandler::plan(const McpRelayRequest& request) const {
  if (vault_.status().value() != VaultStatus::unlocked) refuse("locked");
  const std::optional<QString> hostArgument = stringArgument(request.arguments, "host");
  if (!hostArgument) refuse("invalid_arguments");
  McpCommandPlan plan;
  plan.request = request;
  plan.host = resolveHost(*hostArgument);
  // The host is settled before the tool name is examined, so an unknown tool with an unknown host
  // reports "host_not_found".
  if (!plan.host) refuse("host_not_found", *hostArgument);
  if (request.tool == QLatin1String("run_snippet")) {
    const std::optional<QString> snippetArgument = stringArgument(request.arguments, "snippet");
    if (!snippetArgument) refuse("invalid_arguments");
    const auto snippets = vault_.allOf<SnippetItem>();
    std::shared_ptr<const SnippetItem> snippet;
    for (const auto& s : snippets)
      if (s->id() == *snippetArgument) snippet = s;
    // Labels are considered only when no id matched, in the same order of preference as for hosts.
    if (!snippet) {
      const QString wanted = snippetArgument->trimmed().toLower();
      int matches = 0;
      for (const auto& s : snippets) {
        if (s->label().toLower() != wanted) continue;
        snippet = s;
        ++matches;
      }
      // After two matches snippet still points at the last one; clearing it makes an ambiguous
      // label fail like an unknown one instead of running an arbitrary script.
      if (matches != 1) snippet = nullptr;
    }
    if (!snippet) refuse("snippet_not_found", *snippetArgument);
    plan.command = snippet->script();
    plan.snippetLabel = snippet->label();
  } else if (request.tool == QLatin1String("run_command")) {
    const std::optional<QString> command = stringArgument(request.arguments, "command");
    if (!command) refuse("invalid_arguments");
    // stringArgument does not trim, so the plan holds the command with its blanks and line breaks
    // exactly as sent.
    plan.command = *command;
  } else {
    refuse("invalid_arguments");
  }
  // An unusable timeout is not refused, the default simply stands: 45 gives 45 seconds, while 0,
  // -5, 61 and 12.5 all give 30.
  plan.timeout = kDefaultTimeout;
  if (const Json* timeout = memberOf(request.arguments, "timeout_seconds"); timeout && timeout->is_number_integer()) {
    // The upper bound is tested in the number's own signedness, because an unsigned value beyond
    // the qint64 range would change its value when converted. Too large a number becomes 0 and
    // then fails the lower bound.
    const bool inRange = timeout->is_number_unsigned() ? timeout->get<quint64>() <= quint64(kMaxTimeoutSeconds)
                                                       : timeout->get<qint64>() <= kMaxTimeoutSeconds;
    const qint64 seconds = inRange ? timeout->get<qint64>() : 0;
    if (seconds >= 1 && seconds <= kMaxTimeoutSeconds) plan.timeout = std::chrono::seconds(seconds);
  }
  plan.target = usernameOf(*plan.host).value_or(QStringLiteral("?")) + QLatin1Char('@') + plan.host->address() +
                QLatin1Char(':') + QString::number(plan.host->port());
  return plan;
}

}  // namespace quorindal
