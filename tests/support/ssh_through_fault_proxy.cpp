#include "support/ssh_through_fault_proxy.h"

#include "ssh/transport/ssh_connector.h"
#include "support/run_task.h"

#include <chrono>

namespace quorindal::test {

using namespace std::chrono_literals;

TestSshServer* SshThroughFaultProxy::sshd_ = nullptr;

void SshThroughFaultProxy::SetUpTestSuite() { sshd_ = new TestSshServer(); }

void SshThroughFaultProxy::TearDownTestSuite() {
  delete sshd_;
  sshd_ = nullptr;
}

void SshThroughFaultProxy::SetUp() {
  SshClientConnector connector(nullptr);
  // The sshd fixture's host key is not what these tests are about.
  const HostKeyVerifier trusting = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
  const SshEndpoint throughProxy{proxy_.host(), proxy_.port(), sshd_->user()};
  transport_ = runTask(connector.connect({sshd_->password(), {}}, throughProxy, 10s, trusting), 30s);
}

}  // namespace quorindal::test
