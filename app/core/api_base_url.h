#pragma once

// The account server's base address, fixed at build time by the define VO_API_URL. Tokens
// travel to that address, so plain http is taken only for a server on this computer.

#include <QString>

#include <optional>

namespace quorindal {

inline constexpr const char* kFallbackApiBaseUrl = "http://127.0.0.1:8000";

struct ApiBaseUrlChoice {
  QString url;                     // the trimmed define, or the fallback
  std::optional<QString> warning;  // the line for standard error when the define was refused

  bool operator==(const ApiBaseUrlChoice&) const = default;
};

// Accepts, after trimming: https with a host, or http with a loopback host (127.0.0.0/8, ::1,
// localhost); the host holds neither a space nor "%", and there is no query. Anything else
// gives the fallback and a warning. Pure.
ApiBaseUrlChoice chooseApiBaseUrl(const QString& define);

// chooseApiBaseUrl, writing the warning of a refused define to standard error.
QString resolveApiBaseUrl(const QString& define);

// The API root under a base address: one trailing "/" removed, then "/v1" appended unless the
// address already ends in "/v1".
QString withApiPrefix(const QString& base);

// The address of this build (the define VO_API_URL), resolved on first use, so a refused define
// is reported once per process.
const QString& defaultApiBaseUrl();

}  // namespace quorindal
