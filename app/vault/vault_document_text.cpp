#include "vault/vault_document_text.h"

#include <stdexcept>

namespace quorindal {
namespace {

// A JSON string; the common case (ids) needs no escaping at all.
void appendString(std::string& out, const QString& value) {
  const std::string utf8 = value.toStdString();
  for (const char c : utf8) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      out += Json(utf8).dump();
      return;
    }
  }
  out += '"';
  out += utf8;
  out += '"';
}

void appendRow(std::string& out, const StoredItem& row) {
  out += "{\"id\":";
  appendString(out, row.id);
  out += ",\"revision\":";
  out += std::to_string(row.revision);
  out += ",\"base_revision\":";
  out += std::to_string(row.baseRevision);
  out += row.deleted ? ",\"deleted\":true" : ",\"deleted\":false";
  out += row.dirty ? ",\"dirty\":true" : ",\"dirty\":false";
  out += ",\"blob\":";
  if (row.blob) {
    row.blob->appendJsonString(out);
  } else {
    out += "null";
  }
  out += '}';
}

}  // namespace

void writeVaultDocumentText(const VaultDocument& document, const std::function<void(std::string_view)>& sink) {
  VaultDocument head(document.kdf, document.kdfSalt, document.wrappedVaultKey);
  head.recoveryWrappedVaultKey = document.recoveryWrappedVaultKey;
  head.recoveryAuthKey = document.recoveryAuthKey;
  head.syncCursor = document.syncCursor;
  head.lastSyncedAt = document.lastSyncedAt;
  head.accountId = document.accountId;
  head.accountEmail = document.accountEmail;
  head.localDeviceKeys = document.localDeviceKeys;
  head.lastConnectedAt = document.lastConnectedAt;
  head.lastPath = document.lastPath;
  const std::string outline = head.toJson().dump();

  // Inside any JSON string a quote is escaped, so the bare key can only be the real one.
  static const std::string marker = "\"items\":[]";
  const size_t at = outline.find(marker);
  if (at == std::string::npos) throw std::logic_error("vault document without its rows");

  // The rows go out in pieces of about this size: the whole text is never held at once.
  constexpr size_t kPiece = 64 * 1024;
  std::string piece;
  piece.reserve(kPiece + 4096);
  piece.append(outline, 0, at + marker.size() - 1);
  bool first = true;
  for (const auto& [id, row] : document.items) {
    if (!first) piece += ',';
    first = false;
    appendRow(piece, row);
    if (piece.size() >= kPiece) {
      sink(piece);
      piece.clear();
    }
  }
  piece.append(outline, at + marker.size() - 1, std::string::npos);
  sink(piece);
}

std::string vaultDocumentText(const VaultDocument& document) {
  std::string out;
  out.reserve(static_cast<size_t>(document.items.size()) * 512 + 1024);
  writeVaultDocumentText(document, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace quorindal
