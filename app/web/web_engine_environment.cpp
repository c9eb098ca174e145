/*
 * Edits the environment that Qt WebEngine starts from: prepareWebEngine drops the debugging
 * variable, has chromiumFlagsToSet work out the flag string from the current one, and writes it
 * back only when it changed.
 */
#include "web/web_engine_environment.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace quorindal {
namespace {

bool has(const std::string& flags, std::string_view flag) { return flags.find(flag) != std::string::npos; }

std::string trimmed(const std::string& text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::optional<std::string> chromiumFlagsToSet(const char* current, const char* platform, bool root) {
  std::string flags = current ? current : "";
  if (platform && std::string_view(platform) == "offscreen" && !has(flags, "--disable-gpu")) flags += " --disable-gpu";
  if (root && !has(flags, "--no-sandbox")) flags += " --no-sandbox";
  flags = trimmed(flags);
  // Unset and empty compare alike, so an unset variable that needs no flag stays unset. For root
  // on "offscreen" with nothing set, the result is "--disable-gpu --no-sandbox"; passing that back
  // in gives none.
  if (flags == (current ? current : "")) return std::nullopt;
  return flags;
}

void prepareWebEngine() {
  if (std::getenv("QTWEBENGINE_REMOTE_DEBUGGING")) ::unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  const std::optional<std::string> flags =
      chromiumFlagsToSet(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), std::getenv("QT_QPA_PLATFORM"), ::geteuid() == 0);
  if (flags) ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags->c_str(), 1);
}

}  // namespace quorindal
