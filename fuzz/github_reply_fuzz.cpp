// libFuzzer target: what GitHub's API or a host's git sends back. A body is decoded (bounded in
// size and depth) and read as a user, a page of repositories and a branch list; every failure is
// a GithubException. The same bytes, as a clone's output, give a path only from after a marker
// and a failure whose detail is at most four lines. The first byte chooses the exit code.
#include "ssh/editor/git_clone_output.h"
#include "ssh/editor/github_replies.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quorindal;
  if (size < 1) return 0;
  const int exitCode = data[0];
  const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  try {
    const Json value = github_replies::decode(body);
    try {
      const GithubUser user = github_replies::user(value);
      check(!user.name || !user.name->isEmpty());
    } catch (const GithubException&) {
    }
    try {
      const github_replies::RepoPage page = github_replies::repoPage(value);
      check(page.repos.size() <= page.elements);
      for (const GithubRepo& repo : page.repos) check(!repo.defaultBranch.isNull());
    } catch (const GithubException&) {
    }
    try {
      const QStringList names = github_replies::branchNames(value, QStringLiteral("main"));
      check(!names.contains(QStringLiteral("main")) || names.first() == QLatin1String("main"));
    } catch (const GithubException&) {
    }
  } catch (const GithubException& error) {
    check(error.kind() == GithubFailure::unexpected);
  }

  const QString output = QString::fromUtf8(body);
  if (const std::optional<QString> path = pathFromCloneOutput(output)) {
    check(output.contains(QStringLiteral("quorindal:path:") + *path));
  }
  const GitCloneResult result = classifyCloneFailure(exitCode, output);
  check(result.failure.has_value() && !result.path);
  if (result.detail && result.failure != GitCloneFailure::oldGit) check(result.detail->count(QLatin1Char('\n')) <= 3);
  return 0;
}
