/*
 * Turns a command's outcome into JSON: a missing exit status becomes null, and 1,999 microseconds
 * are cut to 1 ms.
 */
#include "ssh/manager/command_result.h"

namespace quorindal {

Json CommandResult::toJson() const {
  Json json = Json::object();
  json["exit_code"] = exitCode ? Json(*exitCode) : Json(nullptr);
  json["stdout"] = stdout.toStdString();
  json["stderr"] = stderr.toStdString();
  json["truncated"] = truncated;
  json["duration_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  return json;
}

}  // namespace quorindal
