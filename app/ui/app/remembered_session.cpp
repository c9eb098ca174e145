/*
 * Converts a remembered session to a JSON object and back. Writing leaves out unset optional
 * fields and a false local flag, and reading takes their absence for the same state. Without a
 * non-empty text id reading yields no record, while a host, name or session of the wrong type
 * throws.
 */
#include "ui/app/remembered_session.h"

#include <stdexcept>

namespace quorindal {
namespace {

std::optional<QString> optionalText(const Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw std::invalid_argument(std::string("remembered session: ") + key + " is not a text");
  return QString::fromStdString(found->get<std::string>());
}

// The number 42 becomes the text "42" and an object its JSON text, so a title of another type is
// kept rather than refused.
QString textForm(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

}  // namespace

Json RememberedSession::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  if (host) json["host"] = host->toStdString();
  if (local) json["local"] = true;
  if (name) json["name"] = name->toStdString();
  json["title"] = title.toStdString();
  if (session) json["session"] = session->toStdString();
  return json;
}

std::optional<RememberedSession> RememberedSession::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto id = json.find("id");
  if (id == json.end() || !id->is_string() || id->get<std::string>().empty()) return std::nullopt;
  RememberedSession record;
  record.id = QString::fromStdString(id->get<std::string>());
  record.host = optionalText(json, "host");
  const auto local = json.find("local");
  // A value that is not a boolean, such as 1, counts as false.
  record.local = local != json.end() && local->is_boolean() && local->get<bool>();
  record.name = optionalText(json, "name");
  const auto title = json.find("title");
  record.title = title == json.end() ? QString() : textForm(*title);
  record.session = optionalText(json, "session");
  return record;
}

}  // namespace quorindal
