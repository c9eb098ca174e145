// Chromium's flags as the launcher settles them in the environment before its first thread.

#include "web/web_engine_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <unistd.h>

namespace quorindal::test {
namespace {

// What the process needs added, once, for root and everyone else alike; none when the flags
// already hold it, which is what makes a later call beside other threads change nothing.
TEST(WebEngineEnvironment, FlagsAddWhatThisProcessNeedsOnce) {
  const struct {
    const char* what;
    const char* flags;
    const char* platform;
    bool root;
    std::optional<std::string> set;
  } cases[] = {
      {"none, on a display", nullptr, "xcb", false, std::nullopt},
      {"none, no platform named", nullptr, nullptr, false, std::nullopt},
      {"none, without a display", nullptr, "offscreen", false, "--disable-gpu"},
      {"none, as root", nullptr, "xcb", true, "--no-sandbox"},
      {"none, as root without a display", nullptr, "offscreen", true, "--disable-gpu --no-sandbox"},
      {"the user's own, kept with its start trimmed", "  --lang=de", "xcb", false, "--lang=de"},
      {"the user's own, added to", "--lang=de", "offscreen", false, "--lang=de --disable-gpu"},
      {"already settled", "--disable-gpu --no-sandbox", "offscreen", true, std::nullopt},
      {"settled for a user", "--lang=de", "xcb", false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chromiumFlagsToSet(c.flags, c.platform, c.root), c.set) << c.what;
  }
}

// The variables a test sets, put back as they were when it ends.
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

TEST(WebEngineEnvironment, TheProcessGetsItsFlagsAndNeverADebuggingPort) {
  const KeptVariable flags("QTWEBENGINE_CHROMIUM_FLAGS");
  const KeptVariable platform("QT_QPA_PLATFORM");
  const KeptVariable debugging("QTWEBENGINE_REMOTE_DEBUGGING");
  flags.set(std::string("--lang=de"));
  platform.set(std::string("offscreen"));
  debugging.set(std::string("9222"));
  prepareWebEngine();
  EXPECT_EQ(variable("QTWEBENGINE_CHROMIUM_FLAGS"), chromiumFlagsToSet("--lang=de", "offscreen", ::geteuid() == 0));
  EXPECT_EQ(variable("QTWEBENGINE_REMOTE_DEBUGGING"), std::nullopt);
}

}  // namespace
}  // namespace quorindal::test
