// Chromium's flags as the launcher settles them in the environment before its first thread.

#include "web/web_engine_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace quorindal::test {
namespace {

// The variables a case sets, put back as they were when it ends.
class KeptVariable {
 public:
  explicit KeptVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) kept_ = value;
  }
  ~KeptVariable() { set(kept_); }
  void set(const std::optional<std::string>& value) const {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> kept_;
};

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

struct FlagsCase {
  const char* what;
  std::optional<std::string> flags;
  const char* platform;
  std::optional<std::string> expectedUnlessRoot;  // none: left unset
};

TEST(WebEngineEnvironment, FlagsAddWhatThisProcessNeedsOnceAndNeverADebuggingPort) {
  const KeptVariable flags("QTWEBENGINE_CHROMIUM_FLAGS");
  const KeptVariable platform("QT_QPA_PLATFORM");
  const KeptVariable debugging("QTWEBENGINE_REMOTE_DEBUGGING");
  const FlagsCase cases[] = {
      {"none, on a display", std::nullopt, "xcb", std::nullopt},
      {"none, without a display", std::nullopt, "offscreen", "--disable-gpu"},
      {"the user's own, kept with its start trimmed", "  --lang=de", "xcb", "--lang=de"},
      {"already there", "--disable-gpu --no-sandbox", "offscreen", "--disable-gpu --no-sandbox"},
  };
  for (const FlagsCase& c : cases) {
    flags.set(c.flags);
    platform.set(std::string(c.platform));
    debugging.set(std::string("9222"));
    // Chromium runs as root only without its sandbox.
    std::optional<std::string> expected = c.expectedUnlessRoot;
    if (::geteuid() == 0 && (!expected || expected->find("--no-sandbox") == std::string::npos)) {
      expected = expected ? *expected + " --no-sandbox" : "--no-sandbox";
    }
    prepareWebEngine();
    EXPECT_EQ(variable("QTWEBENGINE_CHROMIUM_FLAGS"), expected) << c.what;
    EXPECT_EQ(variable("QTWEBENGINE_REMOTE_DEBUGGING"), std::nullopt) << c.what;
    // Once settled, a second call finds nothing to change.
    prepareWebEngine();
    EXPECT_EQ(variable("QTWEBENGINE_CHROMIUM_FLAGS"), expected) << c.what;
  }
}

}  // namespace
}  // namespace quorindal::test
