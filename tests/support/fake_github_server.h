#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>
#include <optional>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;

namespace quorindal::test {

// GitHub on 127.0.0.1, enough for the client and for git:
// - the REST API's "/user", "/user/repos" (pages of per_page, from repoCount made-up
//   repositories) and "/repos/<owner>/<name>/branches", answering 401 to any other token;
// - one bare repository "/<owner>/<name>.git" over git's "dumb" HTTP (static files after
//   `git update-server-info`), answering 401 to a request without exactly the header a clone
//   with the token sends ("AUTHORIZATION: basic " and base64 of "x-access-token:<token>").
// Every request is recorded; git's can be held until released.
class FakeGithubServer {
 public:
  struct Request {
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const;  // the first of that name, any letter case
  };

  explicit FakeGithubServer(QString token = QStringLiteral("ghp_fakeToken123"));
  ~FakeGithubServer();

  QString token() const { return token_; }
  // "http://127.0.0.1:<port>" and "http://127.0.0.1:<port>/".
  QString apiAddress() const;
  QString webAddress() const;
  // The clone address of the served repository, and one of a repository that does not exist.
  QString cloneUrl() const;
  QString missingCloneUrl() const;
  // What the repository holds: its branches and the README of each.
  static constexpr const char* kOwner = "octo";
  static constexpr const char* kName = "demo";

  void setRepoCount(int count) { repoCount_ = count; }
  void setUserJson(QByteArray json) { userJson_ = std::move(json); }
  void setBranchesJson(QByteArray json) { branchesJson_ = std::move(json); }
  // Every API request answers this, whatever the path, until cleared.
  void answerApi(int status, QByteArray body, std::optional<QByteArray> rateLimitRemaining = std::nullopt);
  void clearApiAnswer() { override_.reset(); }

  // While holding, git's requests wait; release() answers them.
  void holdGit();
  void releaseGit();
  int heldGitRequests() const { return int(held_.size()); }

  const QList<Request>& apiRequests() const { return apiRequests_; }
  const QList<Request>& gitRequests() const { return gitRequests_; }

 private:
  struct Override {
    int status;
    QByteArray body;
    std::optional<QByteArray> rateLimitRemaining;
  };
  struct Held {
    QString path;
    std::unique_ptr<QHttpServerResponder> responder;
  };

  void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
  void answerApiRequest(const Request& request, QHttpServerResponder& responder);
  void answerGit(const QString& path, bool authorized, QHttpServerResponder& responder);
  QByteArray reposPage(int page, int perPage) const;
  void makeRepository();

  QString token_;
  QTemporaryDir dir_;
  QHttpServer server_;
  quint16 port_ = 0;
  int repoCount_ = 3;
  QByteArray userJson_ = R"({"login":"octo","name":"Octo Cat","avatar_url":"https://avatars.example/octo"})";
  QByteArray branchesJson_ = R"([{"name":"dev"},{"name":"main"},{"name":"feature"}])";
  std::optional<Override> override_;
  bool holdingGit_ = false;
  std::vector<Held> held_;
  QList<Request> apiRequests_;
  QList<Request> gitRequests_;
};

// Runs git with `arguments` in `folder`; throws std::runtime_error with its output on failure.
QByteArray runGit(const QString& folder, const QStringList& arguments);

}  // namespace quorindal::test
