// The container's GitHub client and clone service: built once over the addresses in effect,
// which a test points at its own server, and never over addresses a token must not go to.
#include "ui/app/github_providers.h"

#include "fake_terminal_session.h"
#include "ssh/editor/git_clone.h"
#include "ssh/editor/github_api.h"
#include "support/fake_github_server.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(GithubProviders, ServeOneClientAndOneServiceOverTheAddressesInEffect) {
  FakeGithubServer server;
  ProviderContainer container({ProviderContainer::overrideWithValue(
      githubAddressesProvider,
      std::make_shared<GithubAddresses>(GithubAddresses{server.apiAddress(), server.webAddress()}))});
  const std::shared_ptr<GithubApi> api = container.read(githubApiProvider);
  EXPECT_EQ(container.read(githubApiProvider), api);
  EXPECT_EQ(runTask(api->viewer(server.token())).login, "octo");

  const std::shared_ptr<GitCloneService> service = container.read(gitCloneServiceProvider);
  EXPECT_EQ(service->webAddress(), server.webAddress());
  // A session that is not an SSH one cannot clone.
  FakeTerminalSession local(QStringLiteral("s1"), std::nullopt, QStringLiteral("Local"));
  local.setState(LinkState::connected);
  EXPECT_EQ(runTask(service->remote(local, std::nullopt, "~/x", server.token(), server.cloneUrl())),
            GitCloneResult::failed(GitCloneFailure::notConnected));
  EXPECT_TRUE(server.gitRequests().isEmpty());
}

TEST(GithubProviders, AddressesATokenMustNotGoToAreReplacedByThePublicOnes) {
  ProviderContainer container({ProviderContainer::overrideWithValue(
      githubAddressesProvider,
      std::make_shared<GithubAddresses>(GithubAddresses{"http://api.example.com", "http://example.com/"}))});
  EXPECT_EQ(container.read(githubApiProvider)->addresses(), GithubAddresses{});
  EXPECT_EQ(container.read(gitCloneServiceProvider)->webAddress(), "https://github.com/");
  ProviderContainer plain;
  EXPECT_EQ(plain.read(githubApiProvider)->newTokenUrl().toString(),
            "https://github.com/settings/tokens/new?scopes=repo&description=Quorindal");
}

}  // namespace
}  // namespace quorindal::test
