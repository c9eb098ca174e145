#include "web/web_engine_environment.h"

#include <cstdlib>
#include <string>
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

void prepareWebEngine() {
  if (std::getenv("QTWEBENGINE_REMOTE_DEBUGGING")) ::unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string flags = current ? current : "";
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && std::string_view(platform) == "offscreen" && !has(flags, "--disable-gpu")) flags += " --disable-gpu";
  if (::geteuid() == 0 && !has(flags, "--no-sandbox")) flags += " --no-sandbox";
  flags = trimmed(flags);
  if (flags != (current ? current : "")) ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

}  // namespace quorindal
