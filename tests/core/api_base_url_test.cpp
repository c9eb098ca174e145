/*
 * Checks how a configured text becomes the address of the API. A table of addresses goes through
 * chooseApiBaseUrl, which gives the address taken and, when it had to fall back, a warning.
 * resolveApiBaseUrl is then checked for returning the same kind of address and printing that
 * warning to standard error. Last, withApiPrefix must turn a base address into the API root,
 * whatever its ending.
 */
#include "core/api_base_url.h"
#include <QList>
#include <utility>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

struct UrlCase {
  const char* define;
  const char* expected;  // the address taken; the fallback means a warning
};

class ApiBaseUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ApiBaseUrlTest, TakesHttpsAndLoopbackHttpOnly) {
  const UrlCase& c = GetParam();
  const ApiBaseUrlChoice choice = chooseApiBaseUrl(QString::fromUtf8(c.define));
  EXPECT_EQ(choice.url, QString::fromUtf8(c.expected));
  const bool fellBack = choice.url == QLatin1String(kFallbackApiBaseUrl) &&
                        QString::fromUtf8(c.define).trimmed() != QLatin1String(kFallbackApiBaseUrl);
  EXPECT_EQ(choice.warning.has_value(), fellBack) << c.define;
}

// Written out instead of taken from kFallbackApiBaseUrl, so a change of that constant makes the
// refused cases fail.
const char* const kFallback = "http://127.0.0.1:8000";

INSTANTIATE_TEST_SUITE_P(
    Cases, ApiBaseUrlTest,
    ::testing::Values(
        // Accepted, trimmed.
        UrlCase{"https://api.quorindal.app", "https://api.quorindal.app"},
        UrlCase{"  https://api.quorindal.app/base/ \n", "https://api.quorindal.app/base/"},
        UrlCase{"https://api.quorindal.app:8443/v1", "https://api.quorindal.app:8443/v1"},
        UrlCase{"http://127.0.0.1:8000", "http://127.0.0.1:8000"},
        UrlCase{"http://127.3.2.1:9000", "http://127.3.2.1:9000"},
        UrlCase{"http://localhost:8000", "http://localhost:8000"}, UrlCase{"http://LOCALHOST", "http://LOCALHOST"},
        UrlCase{"http://[::1]:8000", "http://[::1]:8000"},
        // Plain http to anything but this computer would carry tokens in the clear.
        UrlCase{"http://api.quorindal.app", kFallback}, UrlCase{"http://10.0.0.5:8000", kFallback},
        UrlCase{"http://128.0.0.1", kFallback}, UrlCase{"http://localhost.example.com", kFallback},
        UrlCase{"http://[::2]", kFallback},
        // Not a plain http(s) address with a host and no query.
        UrlCase{"ftp://api.quorindal.app", kFallback}, UrlCase{"wss://api.quorindal.app", kFallback},
        UrlCase{"https://", kFallback}, UrlCase{"https:///v1", kFallback}, UrlCase{"api.quorindal.app", kFallback},
        UrlCase{"https://api quorindal.app", kFallback}, UrlCase{"https://api%20quorindal.app", kFallback},
        UrlCase{"https://api.quorindal.app?x=1", kFallback}, UrlCase{"https://api.quorindal.app/?", kFallback},
        UrlCase{"", kFallback}));

TEST(ApiBaseUrl, TheWarningQuotesTheDefineAndReachesStandardError) {
  ::testing::internal::CaptureStderr();
  const QString url = resolveApiBaseUrl(QStringLiteral("http://api.quorindal.app"));
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(url, QLatin1String(kFallback));
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test: 0 means the text begins this way, and whatever follows is left open.
  EXPECT_EQ(err.rfind("Quorindal: VO_API_URL is not a plain http(s) URL (\"http://api.quorindal.app\"), "
                      "falling back to http://127.0.0.1:8000. ",
                      0),
            0u)
      << err;
  // The whole warning is one line, ended by its only newline.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(resolveApiBaseUrl(QStringLiteral("https://api.quorindal.app")), "https://api.quorindal.app");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ApiBaseUrl, TheApiRootEndsInOneV1) {
  // A closing slash doesn't lead to a double one, and a base that already ends in v1 isn't given a
  // second. Any other path is kept, so /base becomes /base/v1.
  const QList<std::pair<QString, QString>> cases{
      {"https://api.quorindal.app", "https://api.quorindal.app/v1"},
      {"https://api.quorindal.app/", "https://api.quorindal.app/v1"},
      {"https://api.quorindal.app/v1", "https://api.quorindal.app/v1"},
      {"https://api.quorindal.app/v1/", "https://api.quorindal.app/v1"},
      {"http://127.0.0.1:8000/base", "http://127.0.0.1:8000/base/v1"},
  };
  for (const auto& [base, root] : cases) EXPECT_EQ(withApiPrefix(base), root) << base.toStdString();
}

}  // namespace
}  // namespace quorindal
