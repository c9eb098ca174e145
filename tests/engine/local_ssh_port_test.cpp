// The port of this computer's SSH server as the environment may name it: only a plain port
// number counts; anything else leaves the server on 22.
#include "engine/local_ssh_port.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

TEST(LocalSshPort, OnlyAPlainPortNumberReplacesTwentyTwo) {
  const struct {
    const char* value;
    int port;
  } cases[] = {
      {"", 22},      {"2222", 2222}, {"1", 1},      {"65535", 65535}, {"0", 22},     {"65536", 22},
      {"-2222", 22}, {"+2222", 22},  {" 2222", 22}, {"2222 ", 22},    {"0x8ae", 22}, {"22a", 22},
  };
  for (const auto& c : cases)
    EXPECT_EQ(localSshPortFrom(QString::fromLatin1(c.value)), c.port) << '"' << c.value << '"';
}

}  // namespace
}  // namespace quorindal
