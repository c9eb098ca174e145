#pragma once

// The code-hosting site's two addresses: the REST API's and the web site's (the token page,
// and the prefix under which git sends the token). Both are settings; the token travels to
// them, so each must be https, or http to this computer only.

#include <QString>

namespace quorindal {

inline constexpr const char* kGithubApiAddress = "https://api.github.com";
inline constexpr const char* kGithubWebAddress = "https://github.com/";

struct GithubAddresses {
  QString api = QLatin1String(kGithubApiAddress);
  QString web = QLatin1String(kGithubWebAddress);

  // The web site's host name, as the failure texts name it ("github.com").
  QString webHost() const;
  bool operator==(const GithubAddresses&) const = default;
};

// Whether the token may go to `address`: https with a host, or http to a loopback host.
bool isTokenSafeAddress(const QString& address);

// The given addresses, each replaced by the public one when it is not token-safe; the web
// address always ends with "/" (git matches its extra header by that prefix).
GithubAddresses chooseGithubAddresses(const QString& api, const QString& web);

}  // namespace quorindal
