// libFuzzer target: what the account server answers, parsed as the account engine reads it.
// Every answer is either read into bounded values or refused with AccountException; nothing
// else escapes, and no list read is longer than its bound.
#include "api/account_wire.h"
#include "core/bounded_json.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorindal;
  const char* begin = reinterpret_cast<const char*>(data);
  quorindal::Json value;
  try {
    value = parseBoundedJson(begin, begin + size, 32);
  } catch (const Json::exception&) {
    return 0;
  }
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
  try {
    const VaultPage page = parseVaultPage(value);
    check(page.items.size() <= kMaxVaultPageItems);
    for (qsizetype i = 0; i < page.items.size(); ++i) {
      const RemoteRow& row = page.items[i];
      check(!row.id.isEmpty() && row.id.size() <= kMaxRowIdLength && row.revision >= 0);
      // A blob is kept so that it goes out again as the very text that came.
      if (row.blob) check(row.blob->text() == value["items"][size_t(i)]["blob"].get_ref<const std::string&>());
    }
  } catch (const AccountException&) {
  }
  try {
    check(parsePushAnswer(value).results.size() <= kMaxPushResults);
  } catch (const AccountException&) {
  }
  try {
    for (const AccountDevice& device : parseDevices(value, QStringLiteral("this"))) {
      check(!device.lastCountry || device.lastCountry->size() == 2);
    }
  } catch (const AccountException&) {
  }
  try {
    check(parseEventsPage(value, now).events.size() <= kMaxEventsPerPage);
  } catch (const AccountException&) {
  }
  return 0;
}
