// Random host output for the parsers that read it (tmux and screen listings, the persistence
// probe, the key installer's answer): nothing crashes, and what is read stays in shape.
#include "ssh/keys/authorized_keys.h"
#include "ssh/session/marker_line.h"
#include "ssh/session/remote_persistence.h"
#include "support/random_input.h"
#include "vault/keys/authorized_key_lines.h"

#include <QString>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::forEachRandomInput;

TEST(HostOutputFuzz, SessionListingsAndProbes) {
  const QList<QByteArray> seeds{"vo-abcdefgh2345\t1767225600\t1\nvo-zzzzzzzzzzzz\t-5\t0\nwork\t1767225600\t2\n",
                                "w\tvo-abcdefgh2345\thtop\nw\tvo-qqqqqqqqqqqq\tname\twith tab\n",
                                "There are screens on:\n\t12345.vo-abcdefgh2345\t(01/02/2026 10:00:00 "
                                "AM)\t(Detached)\n1 Socket in /run/screen.\n",
                                "tmux\nscreen\n", "none\n"};
  forEachRandomInput(seeds, 5000, [](const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    // Each text goes to both parsers, whichever tool it resembles, so a foreign listing must not
    // yield a malformed session. From vo-abcdefgh2345 the id is abcdefgh2345, 12 characters; an
    // empty list passes.
    for (const auto& list : {RemotePersistence::parseTmuxList(text), RemotePersistence::parseScreenList(text)}) {
      for (const RemoteSessionInfo& info : list) EXPECT_EQ(info.sessionId.size(), 12) << bytes.toHex().constData();
    }
    // The result is dropped: this call only has to return.
    RemotePersistence::parseDetect(text);
  });
}

// The re-attaching shell's output, whole and cut in two: the same reading either way.
TEST(HostOutputFuzz, ReattachMarkerLine) {
  const QByteArray marker = "vo-abcdefgh2345:found";
  // The last seed stops inside the marker, so some inputs derive from one that is never completed.
  const QList<QByteArray> seeds{"Welcome\r\n" + marker + "\r\n\x1b[?1049h", marker + "\n", "vo-abcdefgh23"};
  forEachRandomInput(seeds, 5000, [&](const QByteArray& bytes) {
    MarkerLine whole(marker);
    whole.add(bytes);
    MarkerLine cut(marker);
    // For the first seed unchanged, 40 bytes, the cut is at 40 / 3 = 13: 9 bytes of greeting and 4
    // of the marker, which is thus split between the calls. Below 3 bytes the first piece is
    // empty.
    cut.add(bytes.left(bytes.size() / 3));
    cut.add(bytes.mid(bytes.size() / 3));
    EXPECT_EQ(cut.found(), whole.found()) << bytes.toHex().constData();
    const QByteArray after = whole.takeAfter();
    EXPECT_EQ(cut.takeAfter(), after) << bytes.toHex().constData();
    // The remainder must be the input's own tail, byte for byte; an empty one passes.
    EXPECT_TRUE(bytes.endsWith(after));
  });
}

TEST(HostOutputFuzz, KeyInstallAnswersAndAuthorizedKeysLines) {
  const QList<QByteArray> seeds{"installed\n", "already_present\n", "error: permission denied\n",
                                "restrict,command=\"echo hi\" ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIA== me@host",
                                "ssh-rsa AAAAB3NzaC1yc2E= a b c"};
  forEachRandomInput(seeds, 5000, [](const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    // The same text is tried in both strings with a 0, then in the first alone with no number.
    AuthorizedKeys::parseInstallResult(SshExecResult{text, text, 0});
    AuthorizedKeys::parseInstallResult(SshExecResult{text, QString(), std::nullopt});
    // Text that is no key line gives nullopt, which is fine here; a parsed line must carry both
    // parts.
    if (const std::optional<AuthorizedKeyLine> line = AuthorizedKeyLines::parseLine(text)) {
      EXPECT_FALSE(line->keyType.isEmpty());
      EXPECT_FALSE(line->key.isEmpty());
    }
  });
}

}  // namespace
}  // namespace quorindal
