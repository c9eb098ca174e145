#include "ui/integration/single_instance.h"

#include "core/diagnostics.h"
#include "core/support_folder_lock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quorindal {

namespace {

bool ownerOnlyFolder(const QString& path);
bool trustedFolder(const QString& folder, uid_t user);

// A folder to make ours in: an existing one we trust (the runtime folder, /tmp), or one made
// owner-only the same way.
bool ownerOnlyParent(const QString& parent) {
  struct stat info {};
  if (::lstat(QFile::encodeName(parent).constData(), &info) == 0) return trustedFolder(parent, ::getuid());
  return ownerOnlyFolder(parent);
}

// Whether only this user and root can change `folder` or swap it: it and every folder above it
// belongs to one of them and no one else may write into it, unless it is sticky (/tmp). Checked
// along the path as written (a link on the way must be ours or root's too) and along the path
// the links lead to.
bool trustedFolder(const QString& folder, uid_t user) {
  const auto trusted = [user](const std::string& path, bool linkAllowed) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (info.st_uid != user && info.st_uid != 0) return false;
    if (S_ISLNK(info.st_mode)) return linkAllowed;
    if (!S_ISDIR(info.st_mode)) return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
  };
  const auto chainTrusted = [&trusted](std::string path, bool linksAllowed) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    while (true) {
      if (!trusted(path, linksAllowed)) return false;
      if (path == "/") return true;
      const std::size_t slash = path.rfind('/');
      if (slash == std::string::npos) return false;
      path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
  };
  const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
  if (!chainTrusted(QFile::encodeName(absolute).toStdString(), true)) return false;
  char* resolved = ::realpath(QFile::encodeName(absolute).constData(), nullptr);
  if (!resolved) return false;
  const std::string real(resolved);
  std::free(resolved);
  return chainTrusted(real, false);
}

// A folder only we can enter, in a place only we (or root) can change: made owner-only when it
// is new, refused when someone else owns it, may write into it, or may swap a folder above it.
bool ownerOnlyFolder(const QString& path) {
  const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
  const QByteArray native = QFile::encodeName(absolute);
  struct stat info {};
  if (::lstat(native.constData(), &info) != 0) {
    // Made one level at a time, each only below a folder already found trustworthy.
    const QString parent = QFileInfo(absolute).path();
    if (parent == absolute || !ownerOnlyParent(parent)) return false;
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(native.constData(), &info) != 0) return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
  if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
  return trustedFolder(absolute, ::getuid());
}

bool sameUser(const QLocalSocket* socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
  if (folder_.isEmpty()) {
    // The runtime folder is the user's own (/run/user/<uid>); ours is inside it.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath() + QStringLiteral("/quorindal-") + QString::number(::getuid());
    folder_ = runtime + QStringLiteral("/quorindal");
  }
}

SingleInstance::~SingleInstance() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::socketPath() const { return folder_ + QStringLiteral("/instance.sock"); }
QString SingleInstance::lockPath() const { return folder_ + QStringLiteral("/instance.lock"); }

SingleInstance::Claim SingleInstance::claim() {
  if (!ownerOnlyFolder(folder_)) {
    diag(QStringLiteral("single instance: the runtime folder is not ours alone: ") + folder_);
    return Claim::unavailable;
  }
  // flock(2): the kernel lets it go however the holder ends, so a lock left by a crash is free.
  // Nothing is written into the file: a lock file that says who holds it (QLockFile) is synced to
  // the disk first, a wait before the first screen where the runtime folder is not in memory.
  const int fd = takeExclusiveFileLock(lockPath());
  if (fd < 0) {
    if (errno == EWOULDBLOCK) return Claim::running;
    diag(QStringLiteral("single instance: cannot take the lock file ") + lockPath());
    return Claim::unavailable;
  }
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = fd;
  return Claim::first;
}

bool SingleInstance::listen() {
  // A socket left by an instance that ended without closing it.
  QLocalServer::removeServer(socketPath());
  server_ = new QLocalServer(this);
  // Bound in the owner-only folder, then made the user's alone. Qt's way to the same end
  // (UserAccessOption) binds it in a folder of its own made beside it and moves it: a folder
  // made and removed before the first screen, slow where the runtime folder is on a disk.
  if (!server_->listen(socketPath())) {
    diag(QStringLiteral("single instance: cannot listen: ") + server_->errorString());
    return false;
  }
  if (::chmod(QFile::encodeName(socketPath()).constData(), S_IRWXU) != 0) {
    diag(QStringLiteral("single instance: cannot make the socket ours alone"));
    server_->close();
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!sameUser(socket)) {
      socket->abort();
      continue;
    }
    // One line; a sender that says nothing for long, or too much, is cut off.
    QTimer::singleShot(kReadLimit, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
  }
}

void SingleInstance::read(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > kMaxMessageBytes) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(kMaxMessageBytes + 2);
  const std::optional<QList<QUrl>> files = parseMessage(line.trimmed());
  socket->write(files ? "ok\n" : "no\n");
  socket->disconnectFromServer();
  if (!files) return;
  Q_EMIT launched(*files);
  if (!files->isEmpty()) Q_EMIT filesOpened(*files);
}

bool SingleInstance::forward(const QList<QUrl>& files, std::chrono::milliseconds limit) {
  // Runs before this launch has an event loop; the running instance may still be starting, so
  // connecting is tried again until it listens.
  QElapsedTimer clock;
  clock.start();
  const auto left = [&] { return int(std::max<qint64>(0, limit.count() - clock.elapsed())); };
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (socket.waitForConnected(left())) {
      socket.write(message(files) + '\n');
      if (!socket.waitForBytesWritten(left())) return false;
      QByteArray answer;
      while (!answer.contains('\n') && socket.waitForReadyRead(left())) answer += socket.readAll();
      return answer.startsWith("ok");
    }
    if (left() == 0) return false;
    QThread::msleep(50);
  }
}

QList<QUrl> SingleInstance::filesOf(const QStringList& arguments, const QString& workingFolder) {
  QList<QUrl> files;
  for (const QString& argument : arguments) {
    if (argument.isEmpty() || argument.startsWith(QLatin1Char('-'))) continue;
    const QUrl url = QUrl::fromUserInput(argument, workingFolder, QUrl::AssumeLocalFile);
    if (url.isValid()) files << url;
  }
  return files;
}

QByteArray SingleInstance::message(const QList<QUrl>& files) {
  QJsonArray list;
  for (const QUrl& file : files.mid(0, kMaxFiles)) list.append(file.toString(QUrl::FullyEncoded));
  return QJsonDocument(QJsonObject{{QStringLiteral("files"), list}}).toJson(QJsonDocument::Compact);
}

std::optional<QList<QUrl>> SingleInstance::parseMessage(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxMessageBytes) return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
  const QJsonObject object = document.object();
  if (object.size() != 1 || !object.value(QStringLiteral("files")).isArray()) return {};
  const QJsonArray list = object.value(QStringLiteral("files")).toArray();
  if (list.size() > kMaxFiles) return {};
  QList<QUrl> files;
  for (const QJsonValue& value : list) {
    if (!value.isString()) return {};
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid()) return {};
    files << url;
  }
  return files;
}

}  // namespace quorindal
