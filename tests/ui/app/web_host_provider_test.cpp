#include "support/temp_support_dir.h"
#include "ui/app/browser_providers.h"
#include "ui/app/provider_container.h"
#include "web/lazy_web_host.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace quorindal {
namespace {

bool mapped(const char* library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// The program's web host: Chromium's libraries come in with the browser's first question
// (whether there is an engine, or a view), not with the host, and are found beside the App
// library.
TEST(WebHostProvider, LoadsTheEngineWhenTheBrowserFirstAsks) {
  if (mapped("libQt6WebEngineCore")) GTEST_SKIP() << "an earlier test of this process loaded the engine";
  test::TempSupportDir dir;
  ProviderContainer container;
  const std::shared_ptr<WebHost> host = container.read(webHostProvider);
  EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  EXPECT_TRUE(host->supported());
  EXPECT_TRUE(mapped("libquorindal-web.so"));
  EXPECT_TRUE(mapped("libQt6WebEngineCore"));
}

// An engine that cannot be loaded leaves the browser offering the system browser, and is not
// tried again at each of the many times the browser asks.
TEST(LazyWebHost, WithoutAnEngineTheBrowserIsUnsupportedAndTheLoadIsTriedOnce) {
  int loads = 0;
  LazyWebHost host([&loads] {
    ++loads;
    return std::unique_ptr<WebHost>();
  });
  EXPECT_EQ(loads, 0);
  EXPECT_FALSE(host.supported());
  EXPECT_FALSE(host.supported());
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace quorindal
