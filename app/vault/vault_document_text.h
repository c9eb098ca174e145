#pragma once

#include "vault/vault_document.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorindal {

// The compact JSON text of the document, byte for byte what `toJson().dump()` gives, written
// without building a JSON value for every row: a vault of thousands of records is rewritten
// on every change, and the rows are nearly all of it.
std::string vaultDocumentText(const VaultDocument& document);
// The same text handed to `sink` in pieces of some tens of kilobytes, in order, so that a
// writer never holds all of it.
// `onBlob` hears of each row whose blob is canonical base64: where its text starts in the whole
// text (after the opening quote), and the text itself, valid during the call.
using BlobPlaceSink = std::function<void(const StoredItem& row, qint64 offset, std::string_view text)>;
void writeVaultDocumentText(const VaultDocument& document, const std::function<void(std::string_view)>& sink,
                            const BlobPlaceSink& onBlob = {});

}  // namespace quorindal
