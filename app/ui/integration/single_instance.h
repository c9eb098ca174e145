#pragma once

// One running Quorindal per user: a later launch hands the files it was given to the running
// instance and ends. The running one listens on a local socket in the user's owner-only runtime
// folder, takes messages only from processes of the same user (SO_PEERCRED), and reads each as
// one small JSON object {"files": ["file:///…", …]}; anything else is dropped. A launch without
// files sends an empty list: the running instance shows its window again.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace quorindal {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // A message larger than this, or naming more files, is dropped whole.
  static constexpr qint64 kMaxMessageBytes = 64 * 1024;
  static constexpr int kMaxFiles = 64;
  static constexpr std::chrono::milliseconds kReadLimit{5000};

  enum class Claim {
    first,        // this launch is the running instance
    running,      // another instance runs: hand it the files
    unavailable,  // no safe place for the socket: run alone
  };

  // `folder`: where the lock and the socket live; empty for the user's runtime folder.
  explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the running instance unless another one holds the lock. A runtime folder that is
  // not ours alone is refused, with a diagnostic.
  Claim claim();
  // The running instance: listens for later launches. False when the socket cannot be made.
  bool listen();
  // A later launch: hands `files` (perhaps none) to the running instance; true once it has them.
  bool forward(const QList<QUrl>& files, std::chrono::milliseconds limit = std::chrono::seconds(3));

  QString socketPath() const;
  QString lockPath() const;

  // The command-line arguments of a launch as file addresses, relative paths taken from
  // `workingFolder`; arguments that are options ("-…") are left out.
  static QList<QUrl> filesOf(const QStringList& arguments, const QString& workingFolder);
  // The files of one message (perhaps none), or nothing when it is not exactly what we send.
  static std::optional<QList<QUrl>> parseMessage(const QByteArray& bytes);
  static QByteArray message(const QList<QUrl>& files);

 Q_SIGNALS:
  // Another launch: its files, in its order (empty when it had none).
  void launched(const QList<QUrl>& files);
  // The files another launch handed over, when it had any.
  void filesOpened(const QList<QUrl>& files);

 private:
  void accept();
  void read(QLocalSocket* socket);

  QString folder_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
};

}  // namespace quorindal
