#include "support/fake_github_server.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QProcess>

#include <stdexcept>

namespace quorindal::test {
namespace {

using Status = QHttpServerResponder::StatusCode;

QString repoFolderName() { return QString::fromLatin1(FakeGithubServer::kName) + QStringLiteral(".git"); }

}  // namespace

QByteArray runGit(const QString& folder, const QStringList& arguments) {
  QProcess git;
  git.setWorkingDirectory(folder);
  git.setProgram(QStringLiteral("git"));
  git.setArguments(
      QStringList{"-c", "user.name=Test", "-c", "user.email=test@example.com", "-c", "init.defaultBranch=main"} +
      arguments);
  git.setStandardInputFile(QProcess::nullDevice());
  git.start();
  if (!git.waitForFinished(30000) || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) {
    throw std::runtime_error("git " + arguments.join(' ').toStdString() +
                             " failed: " + git.readAllStandardError().toStdString());
  }
  return git.readAllStandardOutput();
}

QByteArray FakeGithubServer::Request::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

FakeGithubServer::FakeGithubServer(QString token) : token_(std::move(token)) {
  makeRepository();
  // One rule for every path: the QUrl argument takes the rest of the path, slashes included.
  server_.route("/<arg>", [this](const QUrl&, const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    handle(request, std::move(responder));
  });
  port_ = server_.listen(QHostAddress::LocalHost, 0);
  if (port_ == 0) throw std::runtime_error("the fake GitHub server cannot listen");
}

FakeGithubServer::~FakeGithubServer() = default;

QString FakeGithubServer::apiAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
QString FakeGithubServer::webAddress() const { return apiAddress() + QLatin1Char('/'); }
QString FakeGithubServer::cloneUrl() const {
  return webAddress() + QLatin1String(kOwner) + QLatin1Char('/') + repoFolderName();
}
QString FakeGithubServer::missingCloneUrl() const { return webAddress() + QLatin1String(kOwner) + "/missing.git"; }

void FakeGithubServer::answerApi(int status, QByteArray body, std::optional<QByteArray> rateLimitRemaining) {
  override_ = Override{status, std::move(body), std::move(rateLimitRemaining)};
}

void FakeGithubServer::holdGit() { holdingGit_ = true; }

void FakeGithubServer::releaseGit() {
  holdingGit_ = false;
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (Held& one : held) answerGit(one.path, true, *one.responder);
}

void FakeGithubServer::makeRepository() {
  const QString root = dir_.path();
  QDir(root).mkpath(QStringLiteral("work"));
  const QString work = root + QStringLiteral("/work");
  runGit(work, {"init", "-q"});
  QFile readme(work + QStringLiteral("/README"));
  if (!readme.open(QIODevice::WriteOnly) || readme.write("hello main\n") < 0) throw std::runtime_error("README");
  readme.close();
  runGit(work, {"add", "README"});
  runGit(work, {"commit", "-q", "-m", "first"});
  runGit(work, {"checkout", "-q", "-b", "dev"});
  if (!readme.open(QIODevice::WriteOnly) || readme.write("hello dev\n") < 0) throw std::runtime_error("README");
  readme.close();
  runGit(work, {"commit", "-q", "-am", "on dev"});
  runGit(work, {"checkout", "-q", "main"});
  runGit(root, {"clone", "-q", "--bare", "work", repoFolderName()});
  runGit(root + QLatin1Char('/') + repoFolderName(), {"update-server-info"});
}

void FakeGithubServer::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
  Request seen{request.url().path(), request.query(), request.headers()};
  const QString gitPrefix = QLatin1Char('/') + QLatin1String(kOwner) + QLatin1Char('/');
  if (seen.path.startsWith(gitPrefix) && seen.path.section(QLatin1Char('/'), 2, 2).endsWith(".git")) {
    gitRequests_.append(seen);
    // Exactly the header git sends from its configuration, name in any case, value as is.
    const QByteArray expected = "basic " + ("x-access-token:" + token_.toUtf8()).toBase64();
    int authorizations = 0;
    bool right = false;
    for (const auto& [key, value] : seen.headers) {
      if (key.compare("authorization", Qt::CaseInsensitive) != 0) continue;
      ++authorizations;
      right = value == expected;
    }
    const bool authorized = authorizations == 1 && right;
    if (authorized && holdingGit_) {
      held_.push_back({seen.path, std::make_unique<QHttpServerResponder>(std::move(responder))});
      return;
    }
    answerGit(seen.path, authorized, responder);
    return;
  }
  apiRequests_.append(seen);
  answerApiRequest(seen, responder);
}

void FakeGithubServer::answerGit(const QString& path, bool authorized, QHttpServerResponder& responder) {
  if (!authorized) {
    responder.write("Unauthorized", {{"Content-Type", "text/plain"}, {"WWW-Authenticate", "Basic realm=\"GitHub\""}},
                    Status::Unauthorized);
    return;
  }
  const QString repoPrefix = QLatin1Char('/') + QLatin1String(kOwner) + QLatin1Char('/') + repoFolderName() + "/";
  const QString rest = path.mid(repoPrefix.size());
  if (!path.startsWith(repoPrefix) || rest.isEmpty() || rest.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
    responder.write("Repository not found.", "text/plain", Status::NotFound);
    return;
  }
  QFile file(dir_.path() + QLatin1Char('/') + repoFolderName() + QLatin1Char('/') + rest);
  if (!file.open(QIODevice::ReadOnly)) {
    responder.write("Not found", "text/plain", Status::NotFound);
    return;
  }
  // Plain text for info/refs is what tells git the server is a dumb one.
  responder.write(file.readAll(), "text/plain", Status::Ok);
}

QByteArray FakeGithubServer::reposPage(int page, int perPage) const {
  QByteArray json = "[";
  const int first = (page - 1) * perPage;
  for (int i = first; i < std::min(repoCount_, first + perPage); ++i) {
    if (i > first) json += ',';
    const QByteArray name = "repo-" + QByteArray::number(i);
    json += R"({"full_name":"octo/)" + name + R"(","name":")" + name +
            R"(","owner":{"login":"octo"},"clone_url":"https://github.com/octo/)" + name +
            R"(.git","default_branch":"main","private":false})";
  }
  return json + "]";
}

void FakeGithubServer::answerApiRequest(const Request& request, QHttpServerResponder& responder) {
  if (override_) {
    if (override_->rateLimitRemaining) {
      responder.write(override_->body,
                      {{"Content-Type", "application/json"}, {"x-ratelimit-remaining", *override_->rateLimitRemaining}},
                      Status(override_->status));
    } else {
      responder.write(override_->body, "application/json", Status(override_->status));
    }
    return;
  }
  if (request.header("Authorization") != "Bearer " + token_.toUtf8()) {
    responder.write(R"({"message":"Bad credentials"})", "application/json", Status::Unauthorized);
    return;
  }
  if (request.path == "/user") {
    responder.write(userJson_, "application/json", Status::Ok);
  } else if (request.path == "/user/repos") {
    const int page = std::max(1, request.query.queryItemValue("page").toInt());
    const int perPage = std::clamp(request.query.queryItemValue("per_page").toInt(), 1, 100);
    responder.write(reposPage(page, perPage), "application/json", Status::Ok);
  } else if (request.path == QStringLiteral("/repos/%1/%2/branches").arg(kOwner, kName)) {
    responder.write(branchesJson_, "application/json", Status::Ok);
  } else {
    responder.write(R"({"message":"Not Found"})", "application/json", Status::NotFound);
  }
}

}  // namespace quorindal::test
