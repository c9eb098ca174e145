/*
 * Turns the server's JSON into release data and decides what it means for the running version.
 * Members of the wrong type are read as absent, so a malformed reply weakens the answer instead of
 * failing it. Both flags come from comparing versions here; the server's booleans are consulted
 * afterwards and can only switch a flag off.
 */
#include "core/app_updates/release_info.h"

#include "core/app_updates/sem_ver.h"

#include <QUrl>

namespace quorindal {
namespace {

std::optional<QString> textMember(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> downloadUrl(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QUrl url(*text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
  return *text;
}

// Only an explicit false counts.
bool notVetoed(const Json& object, const char* name) {
  const auto found = object.find(name);
  // A missing member, null or the text "false" all leave the local decision standing.
  return !(found != object.end() && found->is_boolean() && !found->get<bool>());
}

}  // namespace

QString ReleaseInfo::notesFor(const QString& languageCode) const {
  const bool french = languageCode == QLatin1String("fr");
  const QString chosen = (french ? notesFr : notesEn).trimmed();
  return chosen.isEmpty() ? (french ? notesEn : notesFr).trimmed() : chosen;
}

std::optional<ReleaseInfo> ReleaseInfo::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const std::optional<QString> version = textMember(value, "version");
  // A missing version also ends here, since parsing no text gives none; past this line the version
  // can be dereferenced.
  if (!SemVer::tryParse(version)) return std::nullopt;
  ReleaseInfo release{*version, {}, {}, downloadUrl(textMember(value, "url"))};
  if (const auto notes = value.find("notes"); notes != value.end() && notes->is_object()) {
    release.notesEn = textMember(*notes, "en").value_or(QString());
    release.notesFr = textMember(*notes, "fr").value_or(QString());
  }
  return release;
}

ReleaseCheck ReleaseCheck::fromJson(const Json& object, const QString& runningVersion) {
  ReleaseCheck check;
  if (!object.is_object()) return check;
  if (const auto latest = object.find("latest"); latest != object.end()) check.latest = ReleaseInfo::fromJson(*latest);
  if (const auto current = object.find("current"); current != object.end()) {
    check.current = ReleaseInfo::fromJson(*current);
  }
  check.minimumSupported = textMember(object, "minimum_supported");
  check.updateAvailable =
      check.latest && SemVer::isOlder(runningVersion, check.latest->version) && notVetoed(object, "update_available");
  // An absent or unreadable minimum never compares as newer, so it cannot force an update. With
  // 1.0.28 running and a minimum of 1.0.29 the flag is set, unless "required" is false.
  check.required = SemVer::isOlder(runningVersion, check.minimumSupported) && notVetoed(object, "required");
  return check;
}

bool whatsNewDue(const std::optional<QString>& lastSeenVersion, const QString& runningVersion) {
  // With nothing stored, as on a first start, the answer is false; it is also false for an equal
  // version or after a downgrade.
  return lastSeenVersion && SemVer::isOlder(lastSeenVersion, runningVersion);
}

}  // namespace quorindal
