#pragma once

#include "ssh/transport/ssh_credentials.h"
#include "support/test_ssh_server.h"

namespace quorindal::test {

// The sshd fixture's own client key as vault credentials: a login without sshd's password
// checks, which cost far more than the SSH work a benchmark wants to see.
SshCredentials fixtureKeyCredentials(const TestSshServer& sshd);

}  // namespace quorindal::test
