#pragma once

// The GitHub client and the clone service of the state container.

#include "ui/app/provider_container.h"

namespace quorindal {

struct GithubAddresses;
class GithubApi;
class GitCloneService;

// The code-hosting site's API and web addresses (the public ones; a test points them at its
// own server). Addresses that are not token-safe are replaced by the public ones downstream.
extern const Provider<GithubAddresses> githubAddressesProvider;
// One client per container over an HTTP client of its own, closed with the provider.
extern const Provider<GithubApi> githubApiProvider;
// One constant clone service.
extern const Provider<GitCloneService> gitCloneServiceProvider;

}  // namespace quorindal
