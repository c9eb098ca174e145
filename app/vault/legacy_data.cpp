#include "vault/legacy_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorindal {

namespace {

const QString kCurrent = QStringLiteral("quorindal");
const QString kVaultFile = QStringLiteral("vault.json");
// The vault file goes last: its presence in the data folder marks the migration as done.
const QStringList kLegacyFiles = {QStringLiteral("connection_log.json"), kVaultFile};

struct MigrationFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void appendOnce(QStringList& list, const QString& path) {
  if (!list.contains(path)) list.append(path);
}

// Creates `folder` and its missing parents, each owner-only from the start: the folder is
// about to hold the vault file.
void makeOwnerOnlyPath(const QString& folder) {
  const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
  QString path;
  for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path += QLatin1Char('/') + part;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) throw MigrationFailed("cannot create folder");
  }
  if (!QFileInfo(clean).isDir()) throw MigrationFailed("not a folder");
}

QByteArray readAll(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) throw MigrationFailed("cannot read");
  QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) throw MigrationFailed("cannot read");
  return bytes;
}

// Writes `bytes` to a fresh file created with mode 0600, so the copy is never readable by
// others, not even for a moment; then moves it over `target`.
void writeOwnerOnly(const QString& target, const QByteArray& bytes) {
  const QByteArray temp = QFile::encodeName(target + QStringLiteral(".migrating"));
  if (::unlink(temp.constData()) != 0 && errno != ENOENT) throw MigrationFailed("cannot replace");
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw MigrationFailed("cannot create");
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw MigrationFailed("cannot write");
    }
    written += n;
  }
  const bool synced = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !synced) throw MigrationFailed("cannot write");
  if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) throw MigrationFailed("cannot rename");
}

}  // namespace

QStringList LegacyData::candidates(const QString& supportFolder) {
  return candidates(supportFolder, qEnvironmentVariable("HOME"));
}

QStringList LegacyData::candidates(const QString& supportFolder, const QString& home) {
  const QString& s = supportFolder;
  QStringList result;

  if (!home.isEmpty() && !s.contains(QStringLiteral("/Library/Containers/")) && s.startsWith(home + QLatin1Char('/'))) {
    const QString rest = s.mid(home.size());
    const QString last = rest.section(QLatin1Char('/'), -1);
    for (const QString& word : {kCurrent, QStringLiteral("mirabelt"), QStringLiteral("pellacor")}) {
      appendOnce(result, home + QStringLiteral("/Library/Containers/") + QString(last).replace(kCurrent, word) +
                             QStringLiteral("/Data") + QString(rest).replace(kCurrent, word) + QLatin1Char('/') + word);
    }
  }

  appendOnce(result, s + QStringLiteral("/mirabelt"));
  appendOnce(result, s + QStringLiteral("/pellacor"));

  for (const QString& word : {QStringLiteral("mirabelt"), QStringLiteral("pellacor")}) {
    const QString earlier = QString(s).replace(kCurrent, word);
    if (earlier == s) continue;
    appendOnce(result, earlier + QLatin1Char('/') + word);
    appendOnce(result, earlier + QLatin1Char('/') + kCurrent);
  }

  result.removeAll(s + QLatin1Char('/') + kCurrent);
  return result;
}

QCoro::Task<bool> LegacyData::readable(QString file) {
  const QFileInfo info(file);
  co_return info.exists() && info.size() > 0;
}

QCoro::Task<LegacyDataReport> LegacyData::migrate(QStringList candidates, QString dataFolder) {
  try {
    const QDir data(dataFolder);
    if (QFileInfo::exists(data.filePath(kVaultFile))) co_return LegacyDataReport{};
    const QString dataPath = QDir::cleanPath(data.absolutePath());

    for (const QString& candidate : candidates) {
      const QDir earlier(candidate);
      if (QDir::cleanPath(earlier.absolutePath()) == dataPath) continue;
      const QString vaultFile = earlier.filePath(kVaultFile);
      if (!co_await readable(vaultFile)) continue;

      makeOwnerOnlyPath(dataFolder);
      for (const QString& name : kLegacyFiles) {
        const QString source = earlier.filePath(name);
        if (!co_await readable(source)) continue;
        writeOwnerOnly(data.filePath(name), readAll(source));
      }
      co_return LegacyDataReport{candidate};
    }
  } catch (...) {
    // Nothing is rolled back: the vault file is written last, so the next start tries again.
  }
  co_return LegacyDataReport{};
}

}  // namespace quorindal
