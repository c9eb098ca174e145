// A connect's name lookup keeps to the connect's time limit, whatever the resolver does.
#include "ssh/transport/name_lookup.h"

#include <gtest/gtest.h>

#include <netdb.h>

#include <atomic>
#include <memory>
#include <thread>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

TEST(NameLookupTest, AResolverThatDoesNotAnswerEndsTheWaitAtTheTimeLimit) {
  auto released = std::make_shared<std::atomic<bool>>(false);
  const AddressLookup silent = [released](const QByteArray&, const QByteArray&, std::vector<SocketAddress>&) {
    while (!released->load()) std::this_thread::sleep_for(5ms);
    return EAI_AGAIN;
  };
  const auto start = std::chrono::steady_clock::now();
  const std::optional<NameLookupResult> result = lookUpWithin("db.internal.example", 22, 150ms, silent);
  const auto waited = std::chrono::steady_clock::now() - start;
  released->store(true);  // the abandoned lookup finishes on its own thread
  EXPECT_FALSE(result.has_value());
  EXPECT_GE(waited, 150ms);
  EXPECT_LT(waited, 5s);
}

TEST(NameLookupTest, AnswersAndErrorsOfTheResolverComeBackAsTheyAre) {
  const AddressLookup failing = [](const QByteArray&, const QByteArray&, std::vector<SocketAddress>&) {
    return EAI_NONAME;
  };
  const std::optional<NameLookupResult> missing = lookUpWithin("no.such.example", 22, 5s, failing);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->error, EAI_NONAME);

  const std::optional<NameLookupResult> local = lookUpWithin("localhost", 2222, 5s);
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->error, 0);
  EXPECT_FALSE(local->addresses.empty());
}

TEST(NameLookupTest, ANumericAddressNeedsNoResolver) {
  const AddressLookup mustNotRun = [](const QByteArray&, const QByteArray&, std::vector<SocketAddress>&) {
    ADD_FAILURE() << "a numeric address went to the resolver";
    return EAI_FAIL;
  };
  for (const char* address : {"127.0.0.1", "::1"}) {
    SCOPED_TRACE(address);
    const std::optional<NameLookupResult> result = lookUpWithin(address, 22, 1s, mustNotRun);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->addresses.size(), 1u);
    EXPECT_EQ(result->addresses.front().family, QByteArray(address).contains(':') ? AF_INET6 : AF_INET);
  }
}

}  // namespace
}  // namespace quorindal
