#include "ssh/editor/github_addresses.h"

#include "core/api_base_url.h"

#include <QUrl>

namespace quorindal {

QString GithubAddresses::webHost() const { return QUrl(web).host(); }

bool isTokenSafeAddress(const QString& address) {
  // The account server's rule: https anywhere, plain http only on this computer, no query.
  return !address.isEmpty() && address.trimmed() == address && !chooseApiBaseUrl(address).warning;
}

GithubAddresses chooseGithubAddresses(const QString& api, const QString& web) {
  GithubAddresses chosen;
  if (isTokenSafeAddress(api)) chosen.api = api;
  if (isTokenSafeAddress(web)) chosen.web = web.endsWith(QLatin1Char('/')) ? web : web + QLatin1Char('/');
  return chosen;
}

}  // namespace quorindal
