#pragma once

// Turns vault records into the maps that are sealed, exported and synchronised, and back.
// Reading is lenient: a missing or malformed value takes its default, and only a record
// whose kind cannot be known is rejected.

#include "core/json.h"
#include "core/timestamp.h"
#include "vault/vault_item.h"

#include <QString>

#include <optional>

namespace quorindal {

class HostItem;

class VaultItemCodec {
 public:
  // The label ending that marks a copy made when two devices changed one record.
  static inline const QString kConflictSuffix = QStringLiteral(" (conflict)");

  // {"type", "data", "updated_at"}, in that order.
  static Json encode(const VaultItem& item);
  // The id is not part of the map. Throws VaultException "corrupted" for an unknown type.
  static VaultItemPtr decode(const QString& id, const Json& map);

  // The record that decode(id, parseBoundedJson(text)) gives, read straight from the plain JSON
  // this program writes, with no tree built; null for any other text, which the caller then
  // parses fully. Throws where decode throws for the same record.
  static VaultItemPtr decodePlain(const QString& id, const char* begin, const char* end);

  static Json encodeData(const VaultItem& item);
  static VaultItemPtr decodeData(VaultItemType type, const QString& id, Timestamp updatedAt, const Json& data);

  static QString typeName(VaultItemType type);
  static std::optional<VaultItemType> typeFromName(const QString& name);

  // The label that conflict copies extend; none for records that have no display label.
  static std::optional<QString> labelOf(const VaultItem& item);
  // "updated_at" of a stored map, or the epoch when missing or unreadable.
  static Timestamp updatedAtOf(const Json& map);
  // Same content, ignoring key order, nulls against absent keys, times and device-local fields.
  static bool structurallyEqual(const Json& a, const Json& b);
  static bool isConflictCopy(const HostItem& host);
};

}  // namespace quorindal
