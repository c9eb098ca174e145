// Random input for what GitHub and a host's git send back: nothing crashes, every refusal is an
// `unexpected` GithubException, and what is read keeps its rules.
#include "ssh/editor/git_clone_output.h"
#include "ssh/editor/github_replies.h"
#include "support/random_input.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::forEachRandomInput;

// The same bytes are read twice: as a JSON body by the decode and reader calls, then as the text
// of a clone's output. Each reader has its own try, so a refusal by one still lets the next run on
// the same value, and the outer catch sees nothing but refusals from decode.
TEST(GithubRepliesFuzz, AnswersAndCloneOutputs) {
  const QList<QByteArray> seeds{
      R"({"login":"octo","name":"Octo","avatar_url":"https://a/b"})",
      R"([{"full_name":"a/b","name":"b","clone_url":"https://github.com/a/b.git","owner":{"login":"a"},)"
      R"("default_branch":"dev","private":true,"description":"d"}])",
      R"([{"name":"dev"},{"name":"main"}])",
      "Cloning into 'x'...\nquorindal:path:/home/u/x\n",
      "quorindal:old-git:2.30.1\nfatal: repository 'x' not found\n",
  };
  forEachRandomInput(seeds, 4000, [](const QByteArray& bytes) {
    try {
      const Json value = github_replies::decode(bytes);
      try {
        const GithubUser user = github_replies::user(value);
        // A name is either absent or holds text; an empty one must not get through.
        EXPECT_TRUE(!user.name || !user.name->isEmpty());
      } catch (const GithubException& error) {
        EXPECT_EQ(error.message(), "no login");
      }
      try {
        const github_replies::RepoPage page = github_replies::repoPage(value);
        // A page may hold fewer repos than elements, but never more.
        EXPECT_LE(page.repos.size(), page.elements);
      } catch (const GithubException& error) {
        EXPECT_EQ(error.message(), "not a list");
      }
      try {
        const QStringList names = github_replies::branchNames(value, QStringLiteral("main"));
        // The default branch may be missing from the answer, but where it is listed it must come
        // first.
        if (names.contains(QStringLiteral("main"))) {
          EXPECT_EQ(names.first(), "main");
        }
      } catch (const GithubException& error) {
        EXPECT_EQ(error.message(), "not a list");
      }
    } catch (const GithubException& error) {
      EXPECT_EQ(error.kind(), GithubFailure::unexpected);
      EXPECT_EQ(error.message(), "invalid json");
    }
    const QString output = QString::fromUtf8(bytes);
    const std::optional<QString> path = pathFromCloneOutput(output);
    if (path) {
      // The path must stand in the output character for character, right behind its marker.
      EXPECT_TRUE(output.contains("quorindal:path:" + *path));
    }
    // The first byte serves as the exit code, 0 to 255 through quint8. Empty input has no first
    // byte to read, so it takes 1.
    const GitCloneResult result = classifyCloneFailure(bytes.isEmpty() ? 1 : quint8(bytes[0]), output);
    EXPECT_TRUE(result.failure.has_value());
    if (result.detail && result.failure != GitCloneFailure::oldGit) {
      // Three line feeds at most means a detail of no more than four lines.
      EXPECT_LE(result.detail->count('\n'), 3);
    }
  });
}

TEST(GithubRepliesFuzz, ABodyPastTheBoundIsRefusedUnread) {
  // Blanks between brackets are valid JSON, an empty list, so at two bytes past the bound only the
  // size can cause the refusal.
  const QByteArray huge = "[" + QByteArray(github_replies::kMaxBodyBytes, ' ') + "]";
  try {
    github_replies::decode(huge);
    ADD_FAILURE() << "decoded";
  } catch (const GithubException& error) {
    EXPECT_EQ(error.toString(), "GithubException(unexpected, too large)");
  }
}

}  // namespace
}  // namespace quorindal
