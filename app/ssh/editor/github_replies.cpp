/*
 * Reads the API's JSON answers into records and defines the exception that carries every failure.
 * decode() turns bytes into JSON under size and depth limits, and the readers then check the shape
 * of that value. An answer of the wrong overall shape throws, while a single unusable element in a
 * list is skipped, so one odd entry does not cost the whole page.
 */
#include "ssh/editor/github_replies.h"

namespace quorindal {
namespace {

// A missing key, a null and a value of another type all read as none.
std::optional<QString> textOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

GithubException unexpected(const char* message) {
  return GithubException(GithubFailure::unexpected, QString::fromLatin1(message));
}

}  // namespace

QString githubFailureName(GithubFailure kind) {
  switch (kind) {
    case GithubFailure::network:
      return QStringLiteral("network");
    case GithubFailure::invalidToken:
      return QStringLiteral("invalidToken");
    case GithubFailure::forbidden:
      return QStringLiteral("forbidden");
    case GithubFailure::rateLimited:
      return QStringLiteral("rateLimited");
    case GithubFailure::notFound:
      return QStringLiteral("notFound");
    case GithubFailure::unexpected:
      return QStringLiteral("unexpected");
  }
  // Reached only by a value outside the enum.
  return QStringLiteral("unexpected");
}

// what_ is built from toString(), which reads kind_ and message_, so it must stay declared after
// them. Keeping the bytes as a member lets what() return a pointer that lasts as long as the
// exception.
GithubException::GithubException(GithubFailure kind, QString message)
    : kind_(kind), message_(std::move(message)), what_(toString().toUtf8()) {}

QString GithubException::toString() const {
  return QStringLiteral("GithubException(") + githubFailureName(kind_) + QStringLiteral(", ") + message_ +
         QLatin1Char(')');
}

std::optional<GithubRepo> GithubRepo::fromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const std::optional<QString> fullName = textOf(value, "full_name");
  const std::optional<QString> name = textOf(value, "name");
  const std::optional<QString> cloneUrl = textOf(value, "clone_url");
  if (!fullName || !name || !cloneUrl) return std::nullopt;
  GithubRepo repo;
  repo.fullName = *fullName;
  repo.name = *name;
  repo.cloneUrl = *cloneUrl;
  const auto owner = value.find("owner");
  std::optional<QString> login;
  if (owner != value.end() && owner->is_object()) login = textOf(*owner, "login");
  // Without a login the part before the slash serves: "octo/tools" gives "octo".
  repo.owner = login ? *login : fullName->section(QLatin1Char('/'), 0, 0);
  repo.defaultBranch = textOf(value, "default_branch").value_or(QStringLiteral("main"));
  const auto isPrivate = value.find("private");
  // A missing or non-boolean "private" reads as false.
  repo.isPrivate = isPrivate != value.end() && isPrivate->is_boolean() && isPrivate->get<bool>();
  repo.description = textOf(value, "description");
  return repo;
}

namespace github_replies {

Json decode(const QByteArray& body) {
  if (body.size() > kMaxBodyBytes) throw unexpected("too large");
  // Called as parsing goes on, so deep nesting stops it midway. The exception thrown here is not a
  // Json::exception and passes the catch below unchanged; returning true keeps the parsed element.
  const auto bounded = [](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxDepth) throw unexpected("invalid json");
    return true;
  };
  try {
    // The parser refuses malformed UTF-8 inside strings and any non-ASCII byte outside them.
    return Json::parse(body.constBegin(), body.constEnd(), bounded);
  } catch (const Json::exception&) {
    throw unexpected("invalid json");
  }
}

GithubUser user(const Json& value) {
  if (!value.is_object()) throw unexpected("no login");
  const std::optional<QString> login = textOf(value, "login");
  if (!login) throw unexpected("no login");
  GithubUser user{*login, textOf(value, "name"), textOf(value, "avatar_url")};
  // An empty name becomes none, so callers have one case to handle.
  if (user.name && user.name->isEmpty()) user.name.reset();
  return user;
}

RepoPage repoPage(const Json& value) {
  if (!value.is_array()) throw unexpected("not a list");
  RepoPage page;
  // Counted before filtering: 100 elements with 2 unusable give elements 100 and 98 repositories,
  // and paging relies on the first number.
  page.elements = qsizetype(value.size());
  for (const Json& element : value) {
    if (std::optional<GithubRepo> repo = GithubRepo::fromJson(element)) page.repos.append(std::move(*repo));
  }
  return page;
}

QStringList branchNames(const Json& value, const QString& defaultBranch) {
  if (!value.is_array()) throw unexpected("not a list");
  QStringList names;
  for (const Json& element : value) {
    if (!element.is_object()) continue;
    if (std::optional<QString> name = textOf(element, "name")) names.append(*name);
  }
  // -1 when absent and 0 when already first need no move. Otherwise the rest keep their order:
  // dev, main, test with default main becomes main, dev, test.
  const qsizetype at = names.indexOf(defaultBranch);
  if (at > 0) names.move(at, 0);
  return names;
}

}  // namespace github_replies
}  // namespace quorindal
