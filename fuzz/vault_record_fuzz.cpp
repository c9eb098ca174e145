// libFuzzer target: an opened vault record. Whenever the straight reading of plain text takes a
// record, it is the record the full parse gives (its stored map, id and device-local time), or
// the same failure.
#include "core/bounded_json.h"
#include "vault/vault_exception.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_items.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace quorindal;

template <class Read>
std::string outcome(Read read) {
  try {
    const VaultItemPtr item = read();
    if (!item) return "nothing";
    std::string text = item->id().toStdString() + " " + VaultItemCodec::encode(*item).dump();
    if (const auto host = itemAs<HostItem>(item); host && host->lastConnectedAt()) {
      text += " " + host->lastConnectedAt()->toIso().toStdString();
    }
    return text;
  } catch (const VaultException& error) {
    return "VaultException " + error.code().toStdString();
  } catch (const Json::exception&) {
    return "not JSON";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  const QString id = QStringLiteral("id-1");
  const std::string plainly = outcome([&] { return VaultItemCodec::decodePlain(id, begin, end); });
  if (plainly == "nothing") return 0;
  const std::string fully = outcome([&] { return VaultItemCodec::decode(id, parseBoundedJson(begin, end)); });
  if (plainly != fully) std::abort();
  return 0;
}
