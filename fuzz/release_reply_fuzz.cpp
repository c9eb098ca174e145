// libFuzzer target: what the release check's server answers. The body is read as JSON, bounded in
// depth as the fetcher reads it, then as a release check against a running version; every release
// kept names a version that parses, and an update is offered only for a newer one. The same
// bytes as a version text parse to three numbers of at most six digits that read back the same.
#include "core/app_updates/release_info.h"
#include "core/app_updates/sem_ver.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

constexpr int kMaxDepth = 16;
const QString kRunning = QStringLiteral("1.0.29");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorindal;
  const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));

  if (const std::optional<SemVer> version = SemVer::tryParse(QString::fromUtf8(body))) {
    for (const int part : {version->major, version->minor, version->patch}) check(part >= 0 && part <= 999999);
    check(SemVer::tryParse(version->toString()) == version);
  }

  struct TooDeep {};
  const auto bounded = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxDepth) throw TooDeep{};
    return true;
  };
  Json value;
  try {
    value = Json::parse(body.constBegin(), body.constEnd(), bounded);
  } catch (const Json::exception&) {
    return 0;
  } catch (const TooDeep&) {
    return 0;
  }
  const ReleaseCheck release = ReleaseCheck::fromJson(value, kRunning);
  for (const std::optional<ReleaseInfo>& info : {release.latest, release.current}) {
    if (!info) continue;
    check(SemVer::tryParse(info->version).has_value());
    check(!info->url || info->url->startsWith(QLatin1String("https")));
  }
  check(!release.updateAvailable || (release.latest && SemVer::isOlder(kRunning, release.latest->version)));
  check(!release.required || SemVer::isOlder(kRunning, release.minimumSupported));
  return 0;
}
