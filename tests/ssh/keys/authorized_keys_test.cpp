#include "ssh/keys/authorized_keys.h"
#include "vault/keys/authorized_key_lines.h"

#include <QStringList>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const QString kEd = QStringLiteral("AAAAC3NzaC1lZDI1NTE5AAAAIGq3vTQ1n8Hh0fN6yFzq5m4S1o6s0Tq3f3x0m0p9yZ2a");

TEST(AuthorizedKeysParseLine, FindsTheKeyAfterOptionalOptions) {
  struct Case {
    QString line;
    std::optional<AuthorizedKeyLine> parsed;
  };
  const Case cases[] = {
      {"ssh-ed25519 " + kEd, AuthorizedKeyLine{std::nullopt, "ssh-ed25519", kEd, std::nullopt}},
      {"  ssh-ed25519\t" + kEd + "   me@laptop  ", AuthorizedKeyLine{std::nullopt, "ssh-ed25519", kEd, "me@laptop"}},
      {"ssh-ed25519 " + kEd + " my \t work   key", AuthorizedKeyLine{std::nullopt, "ssh-ed25519", kEd, "my work key"}},
      {R"(restrict,command="echo hello world",from="10.0.0.1" ssh-rsa AAAAB3Nza key one)",
       AuthorizedKeyLine{R"(restrict,command="echo hello world",from="10.0.0.1")", "ssh-rsa", "AAAAB3Nza", "key one"}},
      {"no-pty sk-ssh-ed25519@openssh.com " + kEd,
       AuthorizedKeyLine{"no-pty", "sk-ssh-ed25519@openssh.com", kEd, std::nullopt}},
      {"ecdsa-sha2-nistp256 AAAAE2Vj c", AuthorizedKeyLine{std::nullopt, "ecdsa-sha2-nistp256", "AAAAE2Vj", "c"}},
      {"", std::nullopt},
      {"   \t ", std::nullopt},
      {"# ssh-ed25519 " + kEd, std::nullopt},
      {"  #ssh-ed25519 " + kEd, std::nullopt},
      {"ssh-ed25519", std::nullopt},                     // no key after the type
      {"no-pty ssh-ed25519", std::nullopt},              // nor after options
      {"SSH-ED25519 " + kEd, std::nullopt},              // types are lower case
      {"a b ssh-ed25519 " + kEd, std::nullopt},          // only the first two fields are looked at
      {"ssh-ed25519@Example.com " + kEd, std::nullopt},  // nor upper-case domains
      {"hello world", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(AuthorizedKeyLines::parseLine(c.line), c.parsed);
    EXPECT_EQ(AuthorizedKeyLines::keyPrefixOfLine(c.line),
              c.parsed ? std::optional<QString>(c.parsed->keyType + " " + c.parsed->key) : std::nullopt);
    EXPECT_EQ(AuthorizedKeyLines::commentOfLine(c.line), c.parsed ? c.parsed->comment : std::nullopt);
  }
}

TEST(AuthorizedKeysNormalize, AcceptsOnePastedKeyLineOnly) {
  struct Case {
    QString pasted;
    QString normalized;  // empty: rejected with `error`
    const char* error;
  };
  const Case cases[] = {
      {"ssh-ed25519 " + kEd + " me@host\n", "ssh-ed25519 " + kEd + " me@host", nullptr},
      {"\t ssh-ed25519 " + kEd + "\r\n", "ssh-ed25519 " + kEd, nullptr},
      {"sk-ecdsa-sha2-nistp256@openssh.com AAAA+/== x", "sk-ecdsa-sha2-nistp256@openssh.com AAAA+/== x", nullptr},
      {"ssh-ed25519 " + kEd + "\nssh-ed25519 " + kEd, "", "public key must be a single line"},
      {"ssh-ed25519 " + kEd + " a\rb", "", "public key must be a single line"},
      {"", "", "not an OpenSSH public key line"},
      {"ssh-ed25519", "", "not an OpenSSH public key line"},
      {"no-pty ssh-ed25519 " + kEd, "", "not an OpenSSH public key line"},
      {"ssh-ed25519 AAAA$(reboot)", "", "not an OpenSSH public key line"},
      {"-----BEGIN OPENSSH PRIVATE KEY-----", "", "not an OpenSSH public key line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    if (c.error) {
      try {
        AuthorizedKeyLines::normalizePublicKey(c.pasted);
        ADD_FAILURE() << "accepted";
      } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), c.error);
      }
      EXPECT_THROW(AuthorizedKeys::installScript(c.pasted), std::invalid_argument);
    } else {
      EXPECT_EQ(AuthorizedKeyLines::normalizePublicKey(c.pasted), c.normalized);
    }
  }
}

TEST(AuthorizedKeysMatchPrefix, KeepsTypeAndKeyJoinedByOneSpace) {
  EXPECT_EQ(AuthorizedKeyLines::matchPrefix("ssh-ed25519 \t  " + kEd + "  a  comment"), "ssh-ed25519 " + kEd);
  EXPECT_EQ(AuthorizedKeyLines::matchPrefix("ssh-ed25519 " + kEd), "ssh-ed25519 " + kEd);
}

// The key travels single-quoted, so a quote in its comment cannot end the word early;
// the full behaviour of the script is proven against a real sshd (install_script_sshd_test).
TEST(AuthorizedKeysInstallScript, QuotesTheKeyAndItsMatchPrefix) {
  const QStringList lines = AuthorizedKeys::installScript("  ssh-ed25519 " + kEd + " bob's key\n").split('\n');
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[0], "umask 077");
  EXPECT_EQ(lines[1], "k='ssh-ed25519 " + kEd + " bob'\\''s key'");
  EXPECT_EQ(lines[2], "m='ssh-ed25519 " + kEd + "'");
  EXPECT_TRUE(lines.last().contains("echo quorindal:installed"));
}

TEST(AuthorizedKeysParseInstallResult, ReadsTheFirstMarkerOrExplainsItsAbsence) {
  const QString longLine(200, QLatin1Char('e'));
  const QString exact(160, QLatin1Char('e'));
  struct Case {
    const char* name;
    SshExecResult exec;
    InstallKeyResult expected;
  };
  const Case cases[] = {
      {"installed", {"quorindal:installed\n", "", 0}, {InstallKeyOutcome::installed, std::nullopt}},
      {"present", {"quorindal:present\n", "", 0}, {InstallKeyOutcome::alreadyPresent, std::nullopt}},
      {"greeting first",
       {"Welcome to host!\r\n  quorindal:present  \r\n", "", 0},
       {InstallKeyOutcome::alreadyPresent, std::nullopt}},
      {"error reason",
       {"quorindal:error:  cannot write /h/.ssh/authorized_keys \n", "", 2},
       {InstallKeyOutcome::failed, "cannot write /h/.ssh/authorized_keys"}},
      {"first marker wins",
       {"quorindal:error:cannot prepare /h/.ssh\nquorindal:installed\n", "", 2},
       {InstallKeyOutcome::failed, "cannot prepare /h/.ssh"}},
      {"marker must be the whole line",
       {"xquorindal:installed\nquorindal:installed!\n", "", 0},
       {InstallKeyOutcome::failed, "exit 0"}},
      {"stderr first line",
       {"", "\n  sh: 1: umask: not found  \nsecond line\n", 127},
       {InstallKeyOutcome::failed, "sh: 1: umask: not found"}},
      {"long stderr cut", {"", longLine, 1}, {InstallKeyOutcome::failed, exact + "..."}},
      {"160 characters kept whole", {"", exact, 1}, {InstallKeyOutcome::failed, exact}},
      {"exit status", {"hello\n", "  \n", 127}, {InstallKeyOutcome::failed, "exit 127"}},
      {"no answer", {"", "", std::nullopt}, {InstallKeyOutcome::failed, "no answer from the host"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AuthorizedKeys::parseInstallResult(c.exec), c.expected)
        << AuthorizedKeys::parseInstallResult(c.exec).toString().toStdString();
  }
}

TEST(InstallKeyResult, PrintsOutcomeAndDetail) {
  EXPECT_EQ(InstallKeyResult({InstallKeyOutcome::installed, std::nullopt}).toString(), "InstallKeyResult(installed)");
  EXPECT_EQ(InstallKeyResult({InstallKeyOutcome::failed, "timeout"}).toString(), "InstallKeyResult(failed, timeout)");
  EXPECT_EQ(toString(InstallKeyOutcome::alreadyPresent), "InstallKeyOutcome.alreadyPresent");
}

}  // namespace
}  // namespace quorindal
