#include "vault/stored_item.h"

#include "core/json_number.h"

namespace quorindal {
namespace {

const Json& itemField(const Json& map, const char* key) {
  static const Json null;
  const auto at = map.find(key);
  return at == map.end() ? null : *at;
}

}  // namespace

StoredItem StoredItem::local(QString id, SealedBlob blob) {
  StoredItem item;
  item.id = std::move(id);
  item.blob = std::move(blob);
  item.dirty = true;
  return item;
}

StoredItem StoredItem::tombstone(QString id) {
  StoredItem item;
  item.id = std::move(id);
  item.deleted = true;
  item.dirty = true;
  return item;
}

Json StoredItem::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["revision"] = revision;
  json["base_revision"] = baseRevision;
  json["deleted"] = deleted;
  json["dirty"] = dirty;
  json["blob"] = blob ? Json(blob->text()) : Json(nullptr);
  return json;
}

StoredItem StoredItem::fromJson(const Json& map) {
  if (!map.is_object()) throw Json::type_error::create(302, "stored item must be an object", nullptr);
  const Json& id = itemField(map, "id");
  if (!id.is_string()) throw Json::type_error::create(302, "stored item \"id\" must be text", nullptr);
  StoredItem item;
  item.id = QString::fromStdString(id.get<std::string>());
  item.revision = jsonTruncatedInt(itemField(map, "revision")).value_or(0);
  item.baseRevision = jsonTruncatedInt(itemField(map, "base_revision")).value_or(0);
  item.deleted = itemField(map, "deleted") == Json(true);
  item.dirty = itemField(map, "dirty") == Json(true);
  const Json& blob = itemField(map, "blob");
  if (blob.is_string()) item.blob = SealedBlob::fromText(blob.get_ref<const std::string&>());
  return item;
}

QString StoredItem::toString() const {
  return QStringLiteral("StoredItem(%1, rev=%2, base=%3, deleted=%4, dirty=%5)")
      .arg(id)
      .arg(revision)
      .arg(baseRevision)
      .arg(deleted ? "true" : "false", dirty ? "true" : "false");
}

}  // namespace quorindal
