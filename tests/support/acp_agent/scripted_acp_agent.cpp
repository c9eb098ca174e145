// A scripted peer that speaks the Agent Client Protocol on its standard input and output, one
// JSON-RPC message per line, for the assistant's tests. Usage: scripted_acp_agent <script.json>
//
// The script is one JSON object:
//   "log":  a file to which every line received is appended (optional);
//   "name": the name sent in "agentInfo" (default "Scripted Agent");
//   "on":   method → list of actions, run for every request of that method.
// A request whose actions send no reply gets the default one ("initialize": protocol 1 and the
// name; "session/new": {"sessionId": "s1"}; "session/prompt": {"stopReason": "end_turn"}).
// Actions (one member each, besides "times"):
//   {"chunk": text} {"thought": text}     an agent message / thought chunk
//   {"update": object}                      any session/update
//   {"send": value} {"raw": text}           a message as given / bytes as given, then "\n"
//   {"rawHex": "ff fe 0a"}                  bytes as given (no line end added)
//   {"result": value} {"error": object}     the reply to the request being handled
//   {"ask": params}                         a permission request; waits for its reply, then
//                                           sends the chunk "answer: " + the reply's result
//   {"waitFor": method}                     reads until a message of that method arrives
//   {"run": command, "when": optionId}      runs the command through /bin/sh in the working
//                                           folder, as an agent runs the tool it asked about,
//                                           only when the last permission answer chose `when`
//                                           (always without it); then the chunk "ran: " + status
//   {"echoEnv": name} {"echoCwd": true}     a chunk with that variable / the working folder
//   {"stderr": text} {"exit": code} {"hang": true}
//   "times": n                              repeats the action n times
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Json = nlohmann::ordered_json;

Json script;
std::string logPath;
int nextId = 1000;
std::string lastChosen;  // the option the last permission answer selected

void writeLine(const std::string& line) {
  std::cout << line << '\n';
  std::cout.flush();
}

void send(const Json& message) { writeLine(message.dump()); }

std::optional<Json> readMessage() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!logPath.empty()) std::ofstream(logPath, std::ios::app) << line << '\n';
    Json value = Json::parse(line, nullptr, false);
    if (value.is_object()) return value;
  }
  return std::nullopt;
}

void update(const Json& body) {
  send({{"jsonrpc", "2.0"}, {"method", "session/update"}, {"params", {{"sessionId", "s1"}, {"update", body}}}});
}

void chunk(const char* kind, const std::string& text) {
  update({{"sessionUpdate", kind}, {"content", {{"type", "text"}, {"text", text}}}});
}

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// Runs one action; returns whether it replied to the request.
bool run(const Json& action, const Json& id) {
  if (action.contains("chunk")) chunk("agent_message_chunk", action["chunk"]);
  if (action.contains("thought")) chunk("agent_thought_chunk", action["thought"]);
  if (action.contains("update")) update(action["update"]);
  if (action.contains("send")) send(action["send"]);
  if (action.contains("raw")) writeLine(action["raw"].get<std::string>());
  if (action.contains("rawHex")) {
    std::cout << fromHex(action["rawHex"]);
    std::cout.flush();
  }
  if (action.contains("echoEnv")) {
    const char* value = std::getenv(action["echoEnv"].get<std::string>().c_str());
    chunk("agent_message_chunk", value ? value : "(unset)");
  }
  if (action.contains("echoCwd")) {
    char folder[4096];
    chunk("agent_message_chunk", getcwd(folder, sizeof folder) ? folder : "(unknown)");
  }
  if (action.contains("stderr")) std::cerr << action["stderr"].get<std::string>() << std::endl;
  if (action.contains("exit")) std::exit(action["exit"].get<int>());
  if (action.contains("hang")) {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
  }
  if (action.contains("waitFor")) {
    while (std::optional<Json> message = readMessage()) {
      if (message->value("method", "") == action["waitFor"]) break;
    }
  }
  if (action.contains("ask")) {
    const int askId = nextId++;
    send({{"jsonrpc", "2.0"}, {"id", askId}, {"method", "session/request_permission"}, {"params", action["ask"]}});
    while (std::optional<Json> message = readMessage()) {
      if (message->contains("id") && (*message)["id"] == askId && !message->contains("method")) {
        const Json result = message->value("result", Json());
        const Json outcome = result.is_object() ? result.value("outcome", Json()) : Json();
        lastChosen =
            outcome.is_object() && outcome.value("outcome", "") == "selected" ? outcome.value("optionId", "") : "";
        chunk("agent_message_chunk", "answer: " + result.dump());
        break;
      }
    }
  }
  if (action.contains("run") && (!action.contains("when") || action["when"] == lastChosen)) {
    // Kept off the protocol's standard input and output.
    const std::string line = "(" + action["run"].get<std::string>() + ") </dev/null >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    chunk("agent_message_chunk", "ran: " + std::to_string(status));
  }
  if (action.contains("result")) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", action["result"]}});
    return true;
  }
  if (action.contains("error")) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", action["error"]}});
    return true;
  }
  return false;
}

Json defaultReply(const std::string& method) {
  if (method == "initialize") {
    return {{"protocolVersion", 1},
            {"agentCapabilities", Json::object()},
            {"authMethods", Json::array()},
            {"agentInfo", {{"name", script.value("name", "Scripted Agent")}}}};
  }
  if (method == "session/new") return {{"sessionId", "s1"}};
  if (method == "session/prompt") return {{"stopReason", "end_turn"}};
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: scripted_acp_agent <script.json>\n";
    return 2;
  }
  std::ifstream file(argv[1]);
  script = Json::parse(file, nullptr, false);
  if (!script.is_object()) return 2;
  logPath = script.value("log", "");
  while (std::optional<Json> message = readMessage()) {
    if (!message->contains("method") || !message->contains("id")) continue;  // notifications, replies
    const std::string method = (*message)["method"];
    const Json id = (*message)["id"];
    bool replied = false;
    const Json actions = script.contains("on") ? script["on"].value(method, Json::array()) : Json::array();
    for (const Json& action : actions) {
      const int times = action.value("times", 1);
      for (int i = 0; i < times && !replied; ++i) replied = run(action, id);
      if (replied) break;
    }
    if (!replied) {
      const Json result = defaultReply(method);
      if (result.is_null()) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", -32601}, {"message", "unknown"}}}});
      } else {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}});
      }
    }
  }
  return 0;
}
