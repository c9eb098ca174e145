#pragma once

// What GitHub's REST API answers, read into our records. The answers come from outside: the
// body is bounded before it is read, and its nesting while it is read.

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quorindal {

enum class GithubFailure { network, invalidToken, forbidden, rateLimited, notFound, unexpected };

// "network", "invalidToken" …
QString githubFailureName(GithubFailure kind);

// A failed request; the message never holds an address, a header or the token.
class GithubException : public std::exception {
 public:
  GithubException(GithubFailure kind, QString message);
  GithubFailure kind() const { return kind_; }
  const QString& message() const { return message_; }
  // "GithubException(<kind>, <message>)".
  QString toString() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  GithubFailure kind_;
  QString message_;
  QByteArray what_;
};

struct GithubUser {
  QString login;
  std::optional<QString> name;
  std::optional<QString> avatarUrl;
  bool operator==(const GithubUser&) const = default;
};

struct GithubRepo {
  QString fullName;
  QString name;
  QString owner;
  QString cloneUrl;
  QString defaultBranch;
  bool isPrivate = false;
  std::optional<QString> description;

  // None unless `value` is an object with text "full_name", "name" and "clone_url".
  static std::optional<GithubRepo> fromJson(const Json& value);
  bool operator==(const GithubRepo&) const = default;
};

namespace github_replies {

// The largest body read (a page of 100 repositories is a few hundred KiB).
inline constexpr qint64 kMaxBodyBytes = 8 * 1024 * 1024;
// GitHub's answers nest a few levels (a repository's owner, its permissions).
inline constexpr int kMaxDepth = 32;

// A 200 answer's body as JSON; throws unexpected "invalid json" for malformed UTF-8, JSON, or
// nesting past kMaxDepth, and unexpected "too large" past kMaxBodyBytes.
Json decode(const QByteArray& body);

// The owner of a token from "/user"; throws unexpected "no login".
GithubUser user(const Json& value);

// One page of "/user/repos": the repositories it names, and how many elements it held before
// those without the needed fields were dropped. Throws unexpected "not a list".
struct RepoPage {
  QList<GithubRepo> repos;
  qsizetype elements = 0;
};
RepoPage repoPage(const Json& value);

// The branch names of one page, `defaultBranch` moved to the front when it is among them.
// Throws unexpected "not a list".
QStringList branchNames(const Json& value, const QString& defaultBranch);

}  // namespace github_replies
}  // namespace quorindal
