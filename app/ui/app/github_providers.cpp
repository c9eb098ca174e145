#include "ui/app/github_providers.h"

#include "ssh/editor/git_clone.h"
#include "ssh/editor/github_api.h"
#include "ui/app/providers.h"

#include <QNetworkAccessManager>

namespace quorindal {

const Provider<GithubAddresses> githubAddressesProvider("githubAddressesProvider", [](ProviderRef&) {
  return std::make_shared<GithubAddresses>();
});

const Provider<GithubApi> githubApiProvider("githubApiProvider", [](ProviderRef& ref) {
  const std::shared_ptr<GithubAddresses> addresses = ref.watch(githubAddressesProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  auto* http = new QNetworkAccessManager();
  auto* api = new GithubApi(*http, *clock, *addresses);
  return std::shared_ptr<GithubApi>(api, [http, clock](GithubApi* made) {
    delete made;
    delete http;
  });
});

const Provider<GitCloneService> gitCloneServiceProvider("gitCloneServiceProvider", [](ProviderRef& ref) {
  const std::shared_ptr<GithubAddresses> addresses = ref.watch(githubAddressesProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  auto* service = new GitCloneService(*clock, chooseGithubAddresses(addresses->api, addresses->web).web);
  return std::shared_ptr<GitCloneService>(service, [clock](GitCloneService* made) { delete made; });
});

}  // namespace quorindal
