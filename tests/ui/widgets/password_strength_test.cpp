#include "ui/widgets/password_strength.h"

#include <cmath>

#include <gtest/gtest.h>

using quorindal::estimateStrength;
using quorindal::PasswordStrength;
using quorindal::strengthBits;

namespace {

struct StrengthCase {
  const char* password;
  double bits;  // expected, to 0.1
  PasswordStrength strength;
};

class StrengthTable : public ::testing::TestWithParam<StrengthCase> {};

TEST_P(StrengthTable, RatesByPoolLengthAndPenalties) {
  const StrengthCase& c = GetParam();
  const QString password = QString::fromUtf8(c.password);
  EXPECT_NEAR(strengthBits(password), c.bits, 0.06) << c.password;
  EXPECT_EQ(estimateStrength(password), c.strength) << c.password;
}

const double l26 = std::log2(26.0), l36 = std::log2(36.0), l62 = std::log2(62.0), l90 = std::log2(90.0);

INSTANTIATE_TEST_SUITE_P(
    Passwords, StrengthTable,
    ::testing::Values(StrengthCase{"", 0, PasswordStrength::weak},
                      StrengthCase{"hgkwmzpt", 8 * l26, PasswordStrength::weak},          // 37.6
                      StrengthCase{"hgabcdpt", 8 * l26 * 0.5, PasswordStrength::weak},    // run "abcd"
                      StrengthCase{"aB3$kQ9!", 8 * l90, PasswordStrength::fair},          // 51.9
                      StrengthCase{"aB3$kQ9!mZ7#", 12 * l90, PasswordStrength::good},     // 77.9
                      StrengthCase{"aB3$kQ9!mZ7#x", 13 * l90, PasswordStrength::strong},  // 84.4
                      StrengthCase{"aB3$kkkQ9!mZ7#x", 15 * l90 * 0.7, PasswordStrength::good},
                      StrengthCase{"xAZERx", 6 * l36 * 0.5, PasswordStrength::weak},  // case ignored, lower+upper = 36
                      StrengthCase{"Xx111abcdQ", 10 * l62 * 0.7 * 0.5, PasswordStrength::weak},  // both penalties
                      StrengthCase{"ééééé", 5 * l26 * 0.7, PasswordStrength::weak},  // accents are "other": one class
                      StrengthCase{"MotDePasse2024!!", 16 * l90 * 0.5, PasswordStrength::fair}));

}  // namespace
