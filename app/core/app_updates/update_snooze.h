#pragma once

// The user's "Later" for one version of the update prompt.

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

struct UpdateSnooze {
  QString version;  // the postponed release's version, as sent
  QDateTime until;  // UTC

  // {"version": …, "until": ISO-8601 UTC with milliseconds and "Z"}.
  QString encode() const;
  // None for empty text, text that is not a JSON object, a "version" that is not a text or an
  // "until" that does not read as a time. Never throws.
  static std::optional<UpdateSnooze> decode(const std::optional<QString>& text);

  // The same version text exactly, and `now` before `until`.
  bool covers(const QString& otherVersion, const QDateTime& now) const {
    return otherVersion == version && now < until;
  }

  bool operator==(const UpdateSnooze&) const = default;
};

}  // namespace quorindal
