#include "core/redact.h"
#include "support/sanitizer_slowdown.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <random>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

struct RedactCase {
  const char* name;
  QString input;
  QString expected;
};

void PrintTo(const RedactCase& c, std::ostream* os) { *os << c.name; }

class RedactSecretsTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactSecretsTest, MasksOnlyTheSecret) {
  EXPECT_EQ(redactSecrets(GetParam().input).toStdString(), GetParam().expected.toStdString());
}

const QString kJwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U";

INSTANTIATE_TEST_SUITE_P(
    Cases, RedactSecretsTest,
    ::testing::Values(
        RedactCase{"pem_block_with_end", "a -----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY----- b",
                   "a [secret] b"},
        RedactCase{"pem_block_without_end_runs_to_the_end", "k=-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl\nbnNz\n",
                   "k=[secret]"},
        RedactCase{"pem_public_key_is_kept", "-----BEGIN PUBLIC KEY-----\nMIIB", "-----BEGIN PUBLIC KEY-----\nMIIB"},
        RedactCase{"short_p_glued_value", "mysql -u root -phunter2 db", "mysql -u root -p[secret] db"},
        RedactCase{"short_p_quoted_values", "x -p'a b' -p\"c d\"", "x -p[secret] -p[secret]"},
        RedactCase{"short_p_then_space_is_not_a_value", "mysql -u root -p secret", "mysql -u root -p secret"},
        RedactCase{"short_p_after_unicode_space", QString("mysql") + QChar(0xA0) + "-phunter2",
                   QString("mysql") + QChar(0xA0) + "-p[secret]"},
        RedactCase{"long_option_equals", "app --password=hunter2 --user=bob", "app --password=[secret] --user=bob"},
        RedactCase{"long_option_space_any_case", "app --API-KEY  xyz", "app --API-KEY  [secret]"},
        RedactCase{"short_named_option_quoted", "app -secret 'a b' c", "app -secret [secret] c"},
        RedactCase{"lower_case_assignment_kept", "token=abc123", "token=abc123"},
        RedactCase{"upper_case_assignment_masked", "env GITHUB_TOKEN=abc123 run", "env GITHUB_TOKEN=[secret] run"},
        RedactCase{"secret_word_inside_name", "A_PASSWORD_B='x y' z", "A_PASSWORD_B=[secret] z"},
        RedactCase{"assignment_glued_to_word_kept", "xPASSWORD=1", "xPASSWORD=1"},
        RedactCase{"assignment_with_spaces_kept", "DB_PASSWORD = x", "DB_PASSWORD = x"},
        RedactCase{"assignment_value_ends_at_unicode_space", QString("PASS=a") + QChar(0x3000) + "rest",
                   QString("PASS=[secret]") + QChar(0x3000) + "rest"},
        RedactCase{"authorization_bearer_masked_together", "Authorization: Bearer abc.def", "Authorization: [secret]"},
        RedactCase{"api_key_header_any_case", "x-api-key:abc X-AUTH-TOKEN:  def",
                   "x-api-key:[secret] X-AUTH-TOKEN:  [secret]"},
        RedactCase{"bare_bearer", "curl -H 'Bearer abcdef'", "curl -H 'Bearer [secret]'"},
        RedactCase{"url_password", "git clone https://alice:hunter2@example.com/r.git",
                   "git clone https://alice:[secret]@example.com/r.git"},
        RedactCase{"url_user_only_kept", "https://alice@example.com/x", "https://alice@example.com/x"},
        RedactCase{"url_without_at_kept", "http://host:8080/path", "http://host:8080/path"},
        RedactCase{"stripe_like_key", "key sk-live-ABCDEFGHIJKLMNOP1234 ok", "key [secret] ok"},
        RedactCase{"short_key_shape_kept", "sk-short pk_test_abc", "sk-short pk_test_abc"},
        RedactCase{"github_token", "ghp_0123456789abcdefghijABCDEFGHIJ", "[secret]"},
        RedactCase{"aws_key_id", "id AKIAABCDEFGHIJKLMNOP.", "id [secret]."},
        RedactCase{"aws_key_id_too_long_kept", "AKIAABCDEFGHIJKLMNOPQ", "AKIAABCDEFGHIJKLMNOPQ"},
        RedactCase{"slack_token", "xoxb-1234567890-abcdef", "[secret]"},
        RedactCase{"jwt", "jwt " + kJwt + " end", "jwt [secret] end"},
        RedactCase{"earlier_rule_wins", "--token=ghp_0123456789abcdefghijABCDEFGHIJ", "--token=[secret]"},
        RedactCase{"lone_surrogate_does_not_disable_masking",
                   QString("a") + QChar(0xD800) + " DB_PASSWORD=x " + QChar(0xDC00),
                   QString("a") + QChar(QChar::ReplacementCharacter) + " DB_PASSWORD=[secret] " +
                       QChar(QChar::ReplacementCharacter)},
        RedactCase{"surrogate_pair_kept", QString::fromUtf8("\xF0\x9F\x94\x91 PASS=\xF0\x9F\x94\x91 ok"),
                   QString::fromUtf8("\xF0\x9F\x94\x91 PASS=[secret] ok")},
        RedactCase{"empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The rules whose scanning was restructured for speed must still find exactly what the
// plain patterns find. Texts made of these fragments only trigger the rule under test.
struct DifferentialCase {
  const char* name;
  const char* pattern;
  std::vector<const char*> fragments;
};

QString referenceRedact(const QRegularExpression& re, const QString& text) {
  QString out;
  qsizetype copied = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    out += text.mid(copied, m.capturedStart() - copied);
    out += (m.lastCapturedIndex() >= 1 && m.capturedStart(1) >= 0 ? m.captured(1) : QString()) + "[secret]";
    copied = m.capturedEnd();
  }
  return out + text.mid(copied);
}

void PrintTo(const DifferentialCase& c, std::ostream* os) { *os << c.name; }

class RedactDifferentialTest : public ::testing::TestWithParam<DifferentialCase> {};

TEST_P(RedactDifferentialTest, AgreesWithThePlainPattern) {
  const QRegularExpression reference(GetParam().pattern);
  ASSERT_TRUE(reference.isValid());
  const auto& fragments = GetParam().fragments;
  std::mt19937 random(20261214);
  std::uniform_int_distribution<size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> length(0, 16);
  int masked = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += fragments[pick(random)];
    const QString input = QString::fromStdString(text);
    const QString expected = referenceRedact(reference, input);
    ASSERT_EQ(redactSecrets(input).toStdString(), expected.toStdString()) << text;
    masked += expected.contains("[secret]") ? 1 : 0;
  }
  EXPECT_GT(masked, 20) << "the alphabet must produce matches too";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RedactDifferentialTest,
    ::testing::Values(
        DifferentialCase{
            "assignment",
            R"((\b[A-Z0-9_]*(?:PASSWORD|PASSWD|PASS|SECRET|TOKEN)[A-Z0-9_]*=)(?:'[^']*'|"[^"]*"|[^\s'"]+))",
            {"PASS", "WORD", "TOKEN", "SECRET", "_", "A1", "=", "=", "x", "a", " ", "'", "\""}},
        DifferentialCase{
            "url_password", R"((://[^/\s:@]+:)[^@\s]+(?=@))", {"://", "://", "a", ":", ":", "@", " ", "/", "b"}},
        DifferentialCase{"jwt",
                         R"(\beyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{5,})",
                         {"eyJ", "eyJ", "aaaaa", "bbbbbbbbbbbb", "-", ".", ".", "_", " ", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Large hostile inputs must be handled in linear time and still mask a secret that follows.
struct HostileCase {
  const char* name;
  QString unit;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class RedactHostileInputTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(RedactHostileInputTest, OneMegabyteIsFastAndStillMasked) {
  QString text;
  const QString unit = GetParam().unit;
  text.reserve(1 << 20);
  while (text.size() < (1 << 20)) text += unit;
  text += " ; me@host DB_PASSWORD=hunter2 end";
  QElapsedTimer timer;
  timer.start();
  const QString result = redactSecrets(text);
  EXPECT_LT(timer.elapsed(), 3000 * test::kSanitizerSlowdown);
  EXPECT_TRUE(result.endsWith(" me@host DB_PASSWORD=[secret] end")) << result.right(60).toStdString();
  EXPECT_FALSE(result.contains("hunter2"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, RedactHostileInputTest,
                         ::testing::Values(HostileCase{"url_starts_in_one_run", "://a:"},
                                           HostileCase{"jwt_starts_in_one_run", "eyJaaaaaaaaaaaa-"},
                                           HostileCase{"secret_name_without_equals", "PASSWORD"},
                                           HostileCase{"pem_header_never_closed",
                                                       "-----BEGIN A B C PRIVATE KEY PRIVATE "},
                                           HostileCase{"unclosed_quotes", " -p' --password=\" X_TOKEN='"},
                                           HostileCase{"header_then_spaces", "Authorization:   Bearer    "},
                                           HostileCase{"key_shapes", "sk-ghp_xoxb-AKIA eyJ."}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RedactSecretsTest, UnclosedPrivateKeyBlockSwallowsAMegabyteQuickly) {
  QString text = "-----BEGIN PRIVATE KEY-----\n" + QString(1 << 20, 'A') + " DB_PASSWORD=hunter2";
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(redactSecrets(text), "[secret]");
  EXPECT_LT(timer.elapsed(), 3000 * test::kSanitizerSlowdown);
}

TEST(RedactAndTruncateTest, CutsAfterMasking) {
  const QString line120(120, 'a');
  EXPECT_EQ(redactAndTruncate(line120), line120);
  EXPECT_EQ(redactAndTruncate(line120 + "b"), line120 + QChar(0x2026));
  EXPECT_EQ(redactAndTruncate("a\r\nb"), "a\r b");
  EXPECT_EQ(redactAndTruncate("x", 0), QString(QChar(0x2026)));

  // A header split over two lines is joined before masking, so the token is caught.
  EXPECT_EQ(redactAndTruncate("Authorization:\nBearer abcdef"), "Authorization: [secret]");

  // The cut falls inside the secret: masking first means no part of it shows.
  const QString command = QString(100, 'x') + " --password=hunter2hunter2hunter2";
  const QString cut = redactAndTruncate(command, 115);
  EXPECT_EQ(cut, (QString(100, 'x') + " --password=[se").left(115) + QChar(0x2026));
  EXPECT_FALSE(cut.contains("hunter"));
}

}  // namespace
}  // namespace quorindal
