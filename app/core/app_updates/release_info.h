#pragma once

// One published release as the account server describes it, and the answer of a release check.

#include "core/json.h"

#include <QString>

#include <optional>

namespace quorindal {

struct ReleaseInfo {
  QString version;  // parses as a SemVer; kept as sent
  QString notesFr;
  QString notesEn;
  std::optional<QString> url;  // an https address with a host, else none

  // The notes in French for "fr", else in English; the other language's when the chosen ones
  // are blank. Trimmed; "" only when both are blank.
  QString notesFor(const QString& languageCode) const;

  // None for a value that is not an object or whose "version" is not a version text. Never
  // throws: any other bad member falls back to empty.
  static std::optional<ReleaseInfo> fromJson(const Json& value);

  bool operator==(const ReleaseInfo&) const = default;
};

struct ReleaseCheck {
  std::optional<ReleaseInfo> latest;
  std::optional<ReleaseInfo> current;  // the release of the version the request named
  std::optional<QString> minimumSupported;
  bool updateAvailable = false;
  bool required = false;

  // The flags are decided here against `runningVersion`: the server's booleans can only veto.
  static ReleaseCheck fromJson(const Json& object, const QString& runningVersion);

  bool operator==(const ReleaseCheck&) const = default;
};

// True when a last-seen version is stored and is older than the running one.
bool whatsNewDue(const std::optional<QString>& lastSeenVersion, const QString& runningVersion);

}  // namespace quorindal
