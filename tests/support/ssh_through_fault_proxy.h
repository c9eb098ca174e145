#pragma once

// A connection to the sshd fixture through a FaultProxy, for tests of what the client does while
// the path stops carrying its bytes (proxy_.stallClient()) and once it moves again. The suite
// shares one sshd; each test gets a new proxy and a new connection through it.

#include "ssh/transport/ssh_transport.h"
#include "support/fault_proxy.h"
#include "support/test_ssh_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {

class SshThroughFaultProxy : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static TestSshServer* sshd_;
  FaultProxy proxy_{sshd_->host(), sshd_->port()};
  std::unique_ptr<SshTransport> transport_;
};

}  // namespace quorindal::test
