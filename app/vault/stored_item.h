#pragma once

#include "core/json.h"
#include "core/sealed_blob.h"

#include <QString>

#include <optional>

namespace quorindal {

// One sealed vault record as stored and synchronised. Mutable: the local vault and the sync
// engine update its fields in place.
struct StoredItem {
  QString id;
  qint64 revision = 0;             // the server's revision of this row; 0 = never seen there
  qint64 baseRevision = 0;         // the server revision the local content builds on
  bool deleted = false;            // tombstone
  bool dirty = false;              // local changes not pushed yet
  std::optional<SealedBlob> blob;  // sealed under SealAad::item(id); none for a tombstone

  // A row made on this device: never on the server, waiting to be pushed.
  static StoredItem local(QString id, SealedBlob blob);
  static StoredItem tombstone(QString id);

  Json toJson() const;
  // "id" must be text (Json::type_error otherwise); everything else defaults.
  static StoredItem fromJson(const Json& map);
  // Never shows the blob.
  QString toString() const;

  friend bool operator==(const StoredItem&, const StoredItem&) = default;
};

}  // namespace quorindal
