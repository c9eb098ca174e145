/*
 * Stores a postponed update prompt as a small JSON text and reads it back. Decoding checks each
 * step and gives none on failure, so a damaged entry counts as no postponement.
 */
#include "core/app_updates/update_snooze.h"

#include "core/json.h"
#include "core/timestamp.h"

namespace quorindal {

QString UpdateSnooze::encode() const {
  const Json object{{"version", version.toStdString()},
                    {"until", Timestamp::fromDateTime(until).toIso().toStdString()}};
  return QString::fromStdString(object.dump());
}

std::optional<UpdateSnooze> UpdateSnooze::decode(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  const QByteArray bytes = text->toUtf8();
  // With exceptions switched off, broken JSON yields a discarded value, which the object test
  // below turns away.
  const Json object = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (!object.is_object()) return std::nullopt;
  const auto version = object.find("version");
  const auto until = object.find("until");
  if (version == object.end() || !version->is_string() || until == object.end()) return std::nullopt;
  // Any other JSON value is read through its text.
  const QString untilText = QString::fromStdString(until->is_string() ? until->get<std::string>() : until->dump());
  // A number such as 5 arrives here as the text "5", so the time parser alone decides whether it
  // is usable.
  const std::optional<Timestamp> time = Timestamp::parseIso(untilText);
  if (!time) return std::nullopt;
  return UpdateSnooze{QString::fromStdString(version->get<std::string>()), time->toDateTime()};
}

}  // namespace quorindal
