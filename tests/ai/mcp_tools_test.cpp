// The MCP tools over the real engine's vault: which host or snippet a request names, its
// arguments' checks and time-out, the reading tools' filters, and the locked vault.

#include "ai/mcp_tools.h"

#include "ssh/manager/command_result.h"
#include "support/engine_fixture.h"
#include "support/run_task.h"
#include "vault/group_item.h"
#include "vault/identity_item.h"
#include "vault/snippet_item.h"
#include "vault/vault_ids.h"
#include "vault/vault_repository.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class McpToolsTest : public ::testing::Test, public EngineFixture {
 protected:
  QString host(HostItem::Fields fields) {
    const QString id = VaultIds::random();
    runTask(engine->vault().upsert(std::make_shared<const HostItem>(id, Timestamp::now(), std::move(fields))));
    return id;
  }
  QString snippet(const QString& label, const QString& script, QStringList tags = {}) {
    const QString id = VaultIds::random();
    runTask(engine->vault().upsert(
        std::make_shared<const SnippetItem>(id, Timestamp::now(), SnippetItem::Fields{label, script, tags})));
    return id;
  }
  McpToolHandler tools() { return McpToolHandler(engine->vault(), engine->sessions()); }
  static McpRelayRequest request(const char* tool, Json arguments) {
    McpRelayRequest r;
    r.id = "r1";
    r.tool = tool;
    r.arguments = std::move(arguments);
    r.clientName = "Claude";
    return r;
  }
  // The failure's code and message, or "planned" with the plan's host label.
  std::pair<QString, QString> planOf(const char* tool, Json arguments) {
    try {
      const McpCommandPlan plan = tools().plan(request(tool, std::move(arguments)));
      return {"planned", plan.host->label()};
    } catch (const CommandRunException& error) {
      return {error.code(), error.message()};
    }
  }
};

TEST_F(McpToolsTest, ACommandNamesOneHostByIdLabelOrAddress) {
  const QString web = host({.label = "Web", .address = "10.0.0.1", .port = 22});
  host({.label = "db", .address = "10.0.0.2"});
  host({.label = "DB", .address = "db"});
  host({.label = "alt", .address = "10.0.0.9", .port = 2222});
  struct Case {
    Json arguments;
    QString code;
    QString message;
  };
  const Case cases[] = {
      {{{"host", web.toStdString()}, {"command", "ls"}}, "planned", "Web"},
      {{{"host", " wEB "}, {"command", "ls"}}, "planned", "Web"},
      {{{"host", "db"}, {"command", "ls"}}, "host_not_found", "db"},  // two labels: addresses are not tried
      {{{"host", "10.0.0.9:2222"}, {"command", "ls"}}, "planned", "alt"},
      {{{"host", "10.0.0.9:22"}, {"command", "ls"}}, "host_not_found", "10.0.0.9:22"},
      {{{"host", "Web"}, {"command", "  "}}, "invalid_arguments", ""},
      {{{"host", "Web"}}, "invalid_arguments", ""},
      {{{"host", 4}, {"command", "ls"}}, "invalid_arguments", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(planOf("run_command", c.arguments), std::pair(c.code, c.message)) << c.arguments.dump();
  EXPECT_EQ(planOf("list_hosts", {{"host", "Web"}}).first, "invalid_arguments");
  EXPECT_EQ(tools().plan(request("run_command", {{"host", "Web"}, {"command", " ls "}})).command, " ls ");
}

TEST_F(McpToolsTest, TheTimeOutIsAWholeNumberOfSecondsFromOneToSixty) {
  host({.label = "Web", .address = "10.0.0.1"});
  const std::pair<Json, int> cases[] = {{Json(0), 30}, {Json(61), 30}, {Json(10.5), 30}, {Json("20"), 30},
                                        {Json(1), 1},  {Json(60), 60}, {Json(-5), 30},   {Json(1ull << 63), 30}};
  for (const auto& [timeout, seconds] : cases) {
    const McpCommandPlan plan =
        tools().plan(request("run_command", {{"host", "Web"}, {"command", "ls"}, {"timeout_seconds", timeout}}));
    EXPECT_EQ(plan.timeout.count(), seconds) << timeout.dump();
  }
}

TEST_F(McpToolsTest, ASnippetIsFoundByIdBeforeLabelAndTheTargetNamesItsUser) {
  const QString identity = VaultIds::random();
  runTask(engine->vault().upsert(std::make_shared<const IdentityItem>(
      identity, Timestamp::now(), IdentityItem::Fields{.label = "ops", .username = "deploy"})));
  host({.label = "Web", .address = "10.0.0.1", .port = 2200, .identityId = identity});
  host({.label = "Gone", .address = "10.0.0.3", .identityId = QString("nobody")});
  const QString byId = snippet("Disk", "df -h");
  snippet(byId, "echo impostor");
  const McpCommandPlan plan = tools().plan(request("run_snippet", {{"host", "Web"}, {"snippet", byId.toStdString()}}));
  EXPECT_EQ(plan.command, "df -h");
  EXPECT_EQ(plan.snippetLabel, "Disk");
  EXPECT_EQ(plan.target, "deploy@10.0.0.1:2200");
  EXPECT_EQ(tools().plan(request("run_snippet", {{"host", "Gone"}, {"snippet", "disk"}})).target, "?@10.0.0.3:22");
  EXPECT_EQ(planOf("run_snippet", {{"host", "Web"}, {"snippet", "nope"}}),
            std::pair(QString("snippet_not_found"), QString("nope")));

  const Json hosts = tools().read(request("list_hosts", Json::object()));
  ASSERT_EQ(hosts["hosts"].size(), 2u);
  EXPECT_EQ(hosts["hosts"][0]["label"], "Gone");
  EXPECT_EQ(hosts["hosts"][0]["username"], nullptr);
  EXPECT_EQ(hosts["hosts"][1]["username"], "deploy");
}

TEST_F(McpToolsTest, AQueryMatchesLabelAddressGroupAndTagsInAnyCase) {
  const QString group = VaultIds::random();
  runTask(engine->vault().upsert(
      std::make_shared<const GroupItem>(group, Timestamp::now(), GroupItem::Fields{.label = "Webfarm"})));
  host({.label = "a", .address = "10.0.0.1", .groupId = group});
  host({.label = "b", .address = "10.0.0.2", .tags = {"WEB"}});
  host({.label = "c", .address = "web.example.com"});
  host({.label = "d", .address = "10.0.0.4"});
  const auto labels = [&](Json arguments) {
    QStringList out;
    const Json answer = tools().read(request("list_hosts", std::move(arguments)));
    for (const Json& h : answer["hosts"]) out << QString::fromStdString(h["label"].get<std::string>());
    return out;
  };
  EXPECT_EQ(labels({{"query", "Web"}}), QStringList({"a", "b", "c"}));
  EXPECT_EQ(labels({{"query", "   "}}), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(labels({{"query", 3}}).size(), 4);
  const Json sessions = tools().read(request("list_sessions", {{"query", "zzz"}}));
  EXPECT_EQ(sessions, Json::parse(R"({"open_tabs":[],"kept_sessions":[]})"));

  runTask(engine->vault().lock());
  for (const char* tool : {"list_hosts", "run_command"}) {
    try {
      if (McpToolHandler::isReadingTool(tool)) {
        tools().read(request(tool, Json::object()));
      } else {
        tools().plan(request(tool, Json::object()));
      }
      ADD_FAILURE() << tool;
    } catch (const CommandRunException& error) {
      EXPECT_EQ(error.code(), "locked") << tool;
    }
  }
}

}  // namespace
}  // namespace quorindal::test
