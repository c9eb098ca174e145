/*
 * Checks that an exception is named by its dynamic type alone.
 */
#include "core/error_type_name.h"
#include "core/timeout_exception.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

template <typename T>
struct Wrapped : std::runtime_error {
  Wrapped() : std::runtime_error("the text that must not show") {}
};

TEST(ErrorTypeName, NamesTheDynamicTypeWithoutNamespacesOrText) {
  const TimeoutException timeout;
  const std::exception& asBase = timeout;
  EXPECT_EQ(errorTypeName(asBase), "TimeoutException");
  EXPECT_EQ(errorTypeName(std::invalid_argument("x")), "invalid_argument");
  // Only the eight characters up to the bracket are compared, because standard libraries spell the
  // std::string argument after it differently.
  EXPECT_EQ(errorTypeName(Wrapped<std::string>()).left(8), "Wrapped<");
}

}  // namespace
}  // namespace quorindal
