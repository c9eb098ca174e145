// The protocol client against an agent whose side the test writes line by line: ids and
// replies, the agent's requests and their answers, updates, and what closing does.
#include "ai/acp_client.h"

#include "acp_test_doubles.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Joins one client to a hand-driven transport and a handler that records permission questions. A
// test starts a request with started(), reads what was written from transport->sent, plays the
// agent with agentSays(), and then waits for the result or looks into updates.
class AcpClientTest : public ::testing::Test {
 protected:
  AcpClientTest() {
    QObject::connect(&client, &AcpClient::updated, [this](const AcpUpdate& u) { updates.push_back(u); });
  }

  // Starts a task and lets it write its request.
  template <typename T>
  std::shared_ptr<std::optional<T>> started(QCoro::Task<T> task, std::exception_ptr* failure = nullptr) {
    // Shared between the test and the coroutine, so the slot outlives whichever of the two ends
    // first.
    auto result = std::make_shared<std::optional<T>>();
    // Everything comes in as a parameter and nothing is captured: parameters are moved into the
    // coroutine's frame, while captures would die with this temporary lambda at the end of the
    // statement.
    [](QCoro::Task<T> running, std::shared_ptr<std::optional<T>> out, std::exception_ptr* failed) -> QCoro::Task<void> {
      try {
        out->emplace(co_await std::move(running));
      } catch (...) {
        // A test that passes no failure pointer sees an error only as a result that never arrives.
        if (failed) *failed = std::current_exception();
      }
    }(std::move(task), result, failure);
    return result;
  }

  // Delivers one whole line and runs the event loop once. Results that may take more turns are
  // awaited with waitUntil.
  void agentSays(const QByteArray& line) {
    transport->print(line + "\n");
    QCoreApplication::processEvents();
  }

  // Turns the stored exception back into a value to compare. An exception of another type is not
  // caught here and leaves the function.
  static AcpException failureOf(const std::exception_ptr& failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const AcpException& error) {
      return error;
    }
    // Code 0 is expected by no test, so a missing failure shows up as a mismatch.
    return AcpException(0, QStringLiteral("no failure"));
  }

  std::shared_ptr<HandTransport> transport = std::make_shared<HandTransport>();
  AskedHandler handler;
  // Built from the two members above, so it must stay declared after them; it is also destroyed
  // before them.
  AcpClient client{transport, handler};
  std::vector<AcpUpdate> updates;
};

TEST_F(AcpClientTest, RequestsCountTheirIdsFromOneAndRepliesAreMatchedByIdNotByOrder) {
  auto first = started(client.newSession(QStringLiteral("/a")));
  auto second = started(client.newSession(QStringLiteral("/b")));
  // Both requests are written before either is answered: started() runs each task up to its first
  // wait.
  ASSERT_EQ(transport->sent.size(), 2);
  EXPECT_EQ(transport->sent[0],
            R"({"jsonrpc":"2.0","id":1,"method":"session/new","params":{"cwd":"/a","mcpServers":[]}})");
  EXPECT_EQ(transport->sentMessage(1)["id"], 2);

  agentSays(R"({"jsonrpc":"2.0","id":"2","result":{"sessionId":"wrong"}})");  // a string id is no reply of ours
  agentSays(R"({"jsonrpc":"2.0","id":9,"result":{"sessionId":"wrong"}})");    // nor an id never sent
  // The second request is answered first. Matching by order would give "second" to the first one.
  agentSays(R"({"jsonrpc":"2.0","id":2,"result":{"sessionId":"second"}})");
  ASSERT_TRUE(waitUntil([&] { return second->has_value(); }));
  EXPECT_EQ(**second, "second");
  // Still open after three replies, so neither of the two stray ones settled it.
  EXPECT_FALSE(first->has_value());
  agentSays(R"({"jsonrpc":"2.0","id":1,"result":{"sessionId":"first"}})");
  ASSERT_TRUE(waitUntil([&] { return first->has_value(); }));
  EXPECT_EQ(**first, "first");
}

TEST_F(AcpClientTest, ErrorRepliesAndInitializeRefusalsFailWithTheirCodeAndMessage) {
  struct Case {
    const char* name;
    QByteArray result;  // the reply's members after the id
    int code;
    QString message;
  };
  // An error without a code gets -32603, and one without a message gets the text "error". The last
  // three replies are successes on the wire that initialize() itself refuses with -32602; the text
  // "1" is refused too, as only a number counts as a version.
  const Case cases[] = {
      {"message without code", R"("error":{"message":"boom"})", -32603, "boom"},
      {"code without message", R"("error":{"code":-32000})", -32000, "error"},
      {"login required", R"("error":{"code":-32000,"message":"Authentication required"})", -32000,
       "Authentication required"},
      {"a newer protocol", R"("result":{"protocolVersion":2})", -32602, "unsupported protocol version 2"},
      {"no protocol", R"("result":{"agentInfo":{"name":"x"}})", -32602, "unsupported protocol version null"},
      {"a text protocol", R"("result":{"protocolVersion":"1"})", -32602, "unsupported protocol version 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::exception_ptr failure;
    // started() keeps its result in std::optional<T>, which cannot hold void, so the wrapper turns
    // completion into true.
    auto done = started<bool>(
        [](AcpClient& client) -> QCoro::Task<bool> {
          QCoro::Task<void> initializing = client.initialize();
          co_await std::move(initializing);
          co_return true;
        }(client),
        &failure);
    // One client serves all the cases and its ids go on counting, so the id is taken from the last
    // message sent instead of being assumed to be 1.
    const Json id = transport->sentMessage(transport->sent.size() - 1)["id"];
    agentSays("{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::fromStdString(id.dump()) + "," + c.result + "}");
    ASSERT_TRUE(waitUntil([&] { return bool(failure); }));
    EXPECT_FALSE(done->has_value());
    const AcpException error = failureOf(failure);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.message(), c.message);
  }
  EXPECT_FALSE(client.isClosed());  // an error fails its request only
}

TEST_F(AcpClientTest, InitializeTakesTheAgentsNameAndWritesTheClientsCapabilities) {
  auto done = started<bool>([](AcpClient& client) -> QCoro::Task<bool> {
    QCoro::Task<void> initializing = client.initialize();
    co_await std::move(initializing);
    co_return true;
  }(client));
  // Compared as raw text, so the order of the members and the spacing are part of what is checked.
  EXPECT_EQ(transport->sent[0],
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1,"clientCapabilities":)"
            R"({"fs":{"readTextFile":false,"writeTextFile":false},"terminal":false},)"
            R"("clientInfo":{"name":"Quorindal","version":"1.0.0"}}})");
  agentSays(
      R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":1,"agentInfo":{"name":"Claude Code"},"authMethods":[]}})");
  ASSERT_TRUE(waitUntil([&] { return done->has_value(); }));
  EXPECT_EQ(client.agentName(), "Claude Code");
}

TEST_F(AcpClientTest, RequestsOfTheAgentAreAnsweredWithTheirOwnIdAndFilesAreNotOffered) {
  // The ids are a number, a string and a number again. Each must come back in its own type: 7
  // stays 7 and "r-1" keeps its quotes.
  agentSays(R"({"jsonrpc":"2.0","id":7,"method":"terminal/create","params":{}})");
  agentSays(
      R"({"jsonrpc":"2.0","id":"r-1","method":"fs/read_text_file","params":{"sessionId":"s","path":"/etc/passwd"}})");
  agentSays(
      R"({"jsonrpc":"2.0","id":8,"method":"fs/write_text_file","params":{"sessionId":"s","path":"/x","content":"y"}})");
  agentSays(R"({"jsonrpc":"2.0","id":9,"method":"x/y","params":[1]})");  // params not an object: dropped
  // Waits for the three expected answers, then runs the loop once more so that an answer to the
  // dropped fourth request would still be counted.
  ASSERT_TRUE(waitUntil([&] { return transport->sent.size() >= 3; }));
  QCoreApplication::processEvents();
  ASSERT_EQ(transport->sent.size(), 3);
  EXPECT_EQ(transport->sent[0],
            R"({"jsonrpc":"2.0","id":7,"error":{"code":-32601,"message":"method not found: terminal/create"}})");
  EXPECT_EQ(transport->sent[1], R"({"jsonrpc":"2.0","id":"r-1","error":{"code":-32601,"message":"not offered"}})");
  EXPECT_EQ(transport->sent[2], R"({"jsonrpc":"2.0","id":8,"error":{"code":-32601,"message":"not offered"}})");
}

TEST_F(AcpClientTest, APermissionQuestionWaitsForTheUserWhileUpdatesKeepComing) {
  agentSays(R"({"jsonrpc":"2.0","id":3,"method":"session/request_permission","params":{"sessionId":"s",)"
            R"("toolCall":{"name":"Bash"},"options":[{"optionId":"a","kind":"allow_once","name":"Allow"},)"
            R"({"optionId":"b","kind":"reject_always"},{"name":"no id"},{"optionId":"c","kind":"strange"}]}})");
  ASSERT_EQ(handler.asked.size(), 1u);
  // Of four options three remain: the one without an id is left out. "b" has no name and shows its
  // id instead, and the unknown kind "strange" is taken as allowOnce.
  EXPECT_EQ(handler.asked[0], (AcpPermissionRequest{"Bash",
                                                    {{"a", "Allow", AcpPermissionKind::allowOnce},
                                                     {"b", "b", AcpPermissionKind::rejectAlways},
                                                     {"c", "c", AcpPermissionKind::allowOnce}}}));
  agentSays(R"({"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s","update":)"
            R"({"sessionUpdate":"agent_message_chunk","content":{"type":"text","text":"still here"}}}})");
  ASSERT_EQ(updates.size(), 1u);
  // The update came through while the question was open, and nothing has been answered on the
  // user's behalf.
  EXPECT_TRUE(transport->sent.isEmpty());

  // The first argument is the question's place in the order asked, not its JSON-RPC id: question 0
  // carries id 3.
  handler.answer(0, QStringLiteral("a"));
  ASSERT_TRUE(waitUntil([&] { return !transport->sent.isEmpty(); }));
  EXPECT_EQ(transport->sent[0],
            R"({"jsonrpc":"2.0","id":3,"result":{"outcome":{"outcome":"selected","optionId":"a"}}})");

  // This question names its tool by "title" only and brings no options, and it must still reach
  // the handler.
  agentSays(R"({"jsonrpc":"2.0","id":4,"method":"session/request_permission","params":{"toolCall":{"title":"Edit"}}})");
  handler.answer(1, std::nullopt);  // withdrawn
  ASSERT_TRUE(waitUntil([&] { return transport->sent.size() == 2; }));
  EXPECT_EQ(transport->sent[1], R"({"jsonrpc":"2.0","id":4,"result":{"outcome":{"outcome":"cancelled"}}})");
}

TEST_F(AcpClientTest, UpdatesBecomeChunksToolCallsPlansAndOthers) {
  const QByteArray lines[] = {
      R"({"sessionUpdate":"agent_thought_chunk","content":{"type":"text","text":"hm"}})",
      R"({"sessionUpdate":"user_message_chunk","content":{"type":"resource_link","uri":"file:///a"}})",
      R"({"sessionUpdate":"agent_message_chunk","content":{"type":"image","data":"..."}})",
      R"({"sessionUpdate":"tool_call","toolCallId":"t1","title":"Edit","kind":"edit","status":"in_progress",)"
      R"("locations":[{"path":"/a"},{"line":3}],"content":[{"type":"diff","path":"/a"},{"type":"diff","path":"/b"},)"
      R"({"type":"content","path":"/c"}]})",
      R"({"sessionUpdate":"tool_call_update","toolCallId":5,"status":"weird"})",
      R"({"sessionUpdate":"plan","entries":[{"content":"one","status":"completed"},{"content":"two"},"junk"]})",
      R"({"sessionUpdate":"available_commands_update","availableCommands":[]})",
  };
  // No session was opened here and the id is "other", yet all of these updates are expected: the
  // client does not filter them by session.
  for (const QByteArray& update : lines) {
    agentSays(R"({"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"other","update":)" + update + "}}");
  }
  agentSays(R"({"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s"}})");  // no update: nothing
  agentSays(R"({"jsonrpc":"2.0","method":"other/notice","params":{}})");
  agentSays("not json at all");
  // One entry for each of the seven lines, in order. A link gives its uri as text, an image an
  // empty text. The tool call's paths join locations and diffs without the repeated "/a", and "/c"
  // is left out because its content is no diff. The numeric id 5 becomes "5", the unknown status
  // "weird" becomes no status, a plan entry without a status is pending, and "junk" is dropped.
  const std::vector<AcpUpdate> expected{
      AcpMessageChunk{"hm", true, false},
      AcpMessageChunk{"file:///a", false, true},
      AcpMessageChunk{"", false, false},
      AcpToolCall{"t1", QStringLiteral("Edit"), QStringLiteral("edit"), AcpToolStatus::inProgress, {"/a", "/b"}},
      AcpToolCall{"5", std::nullopt, std::nullopt, std::nullopt, {}},
      AcpPlan{{{"one", "completed"}, {"two", "pending"}}},
      AcpOtherUpdate{},
  };
  EXPECT_EQ(updates, expected);
}

TEST_F(AcpClientTest, TheEndOfTheAgentFailsWhatWaitsAndEverythingAfter) {
  std::exception_ptr pendingFailure;
  auto pending = started(client.prompt(QStringLiteral("s"), QStringLiteral("hi")), &pendingFailure);
  bool ended = false;
  QObject::connect(&client, &AcpClient::updatesEnded, [&] { ended = true; });
  // The prompt is still unanswered at this point, so the exit itself has to fail it.
  transport->exit(0);
  ASSERT_TRUE(waitUntil([&] { return bool(pendingFailure); }));
  EXPECT_EQ(failureOf(pendingFailure).code(), -32099);
  EXPECT_EQ(failureOf(pendingFailure).message(), "agent closed");
  EXPECT_TRUE(ended);

  // Taken after the exit, as the count that the late calls must leave unchanged.
  const qsizetype written = transport->sent.size();
  std::exception_ptr lateFailure;
  // The returned result can be dropped, because the coroutine holds its own reference to the slot.
  started(client.prompt(QStringLiteral("s"), QStringLiteral("again")), &lateFailure);
  client.cancel(QStringLiteral("s"));
  ASSERT_TRUE(waitUntil([&] { return bool(lateFailure); }));
  EXPECT_EQ(failureOf(lateFailure).code(), -32099);
  EXPECT_EQ(transport->sent.size(), written);  // no prompt, no "session/cancel"
}

TEST_F(AcpClientTest, OutputThatIsNotUtf8OrALineBeyondTheBoundClosesTheClient) {
  // The bytes 0xff and 0xfe never occur in UTF-8. The second input is one byte over the bound and
  // has no line end, so the client must close without waiting for one.
  for (const QByteArray& bad : {QByteArray("{\"a\":\"\xff\xfe\"}\n"), QByteArray(acp_wire::kMaxLineBytes + 1, 'x')}) {
    auto fresh = std::make_shared<HandTransport>();
    // A client of its own for each input, so that one closing cannot stand in for the other, and
    // the fixture's client stays open for the part below.
    AcpClient other(fresh, handler);
    fresh->print(bad);
    EXPECT_TRUE(other.isClosed());
  }
  // Lines split at every kind of line end, across reads.
  transport->print(R"({"jsonrpc":"2.0","method":"session/update","params":{"update":{"sessionUpdate":"plan"}}})");
  // The "\r" ends one read and its "\n" begins the next; together they are one line end. The
  // second message ends in a lone "\r" and must be delivered without waiting for a "\n" that may
  // follow.
  transport->print("\r");
  transport->print(
      "\n"
      R"({"jsonrpc":"2.0","method":"session/update","params":{"update":{"sessionUpdate":"x"}}})"
      "\r");
  // Neither message has a session id, and one has an unknown kind, but each still counts as an
  // update.
  EXPECT_EQ(updates.size(), 2u);
  EXPECT_FALSE(client.isClosed());
}

}  // namespace
}  // namespace quorindal::test
