#include "vault/vault_document_text.h"

#include <optional>
#include <stdexcept>
#include <utility>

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

// Gives where the blob's text starts and ends in `out` when the blob is canonical base64
// (quoted and never escaped), else none.
std::optional<std::pair<size_t, size_t>> appendRow(std::string& out, const StoredItem& row) {
  out += "{\"id\":";
  appendString(out, row.id);
  out += ",\"revision\":";
  out += std::to_string(row.revision);
  out += ",\"base_revision\":";
  out += std::to_string(row.baseRevision);
  out += row.deleted ? ",\"deleted\":true" : ",\"deleted\":false";
  out += row.dirty ? ",\"dirty\":true" : ",\"dirty\":false";
  out += ",\"blob\":";
  std::optional<std::pair<size_t, size_t>> text;
  if (row.blob) {
    const size_t start = out.size() + 1;
    row.blob->appendJsonString(out);
    if (row.blob->isCanonical()) text.emplace(start, out.size() - 1);
  } else {
    out += "null";
  }
  out += '}';
  return text;
}

}  // namespace

void writeVaultDocumentText(const VaultDocument& document, const std::function<void(std::string_view)>& sink,
                            const BlobPlaceSink& onBlob) {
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
  qint64 sent = 0;  // bytes handed to `sink` before `piece`
  bool first = true;
  for (const auto& [id, row] : document.items) {
    if (!first) piece += ',';
    first = false;
    const auto text = appendRow(piece, row);
    if (onBlob && text) {
      onBlob(row, sent + qint64(text->first), std::string_view(piece).substr(text->first, text->second - text->first));
    }
    if (piece.size() >= kPiece) {
      sink(piece);
      sent += qint64(piece.size());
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
