/*
 * Cuts, joins and compares path texts without touching a file system. parent, baseName, ancestors
 * and resolveDots normalise first, so they can rely on single slashes and no trailing one;
 * isWithin compares what resolveDots gives. join takes its parts as they are.
 */
#include "ssh/files/sftp_paths.h"

namespace quorindal {

QString SftpPaths::normalize(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("/");
  QString result;
  result.reserve(path.size());
  for (const QChar c : path) {
    if (c == '/' && result.endsWith('/')) continue;
    result.append(c);
  }
  // The loop leaves at most one slash at the end; the length check keeps it when it is the whole
  // path.
  if (result.size() > 1 && result.endsWith('/')) result.chop(1);
  return result;
}

QString SftpPaths::join(const QString& dir, const QString& name) {
  if (dir.isEmpty() || dir == QLatin1String(".")) return name;
  if (dir.endsWith('/')) return dir + name;
  return dir + '/' + name;
}

QString SftpPaths::parent(const QString& path) {
  const QString normal = normalize(path);
  const qsizetype slash = normal.lastIndexOf('/');
  // "/a" has its slash at 0 and "a" has none (-1); both give the root.
  return slash > 0 ? normal.left(slash) : QStringLiteral("/");
}

QString SftpPaths::baseName(const QString& path) {
  const QString normal = normalize(path);
  if (normal == QLatin1String("/")) return normal;
  return normal.mid(normal.lastIndexOf('/') + 1);
}

QString SftpPaths::resolveDots(const QString& path) {
  const QString normal = normalize(path);
  const bool absolute = normal.startsWith('/');
  QStringList kept;
  for (const QString& segment : normal.split('/', Qt::SkipEmptyParts)) {
    if (segment == QLatin1String(".")) continue;
    if (segment == QLatin1String("..")) {
      // "a/../../b" becomes "../b": the first ".." takes "a" away, the second finds nothing and
      // stays. In "/a/../../b" the second is dropped, giving "/b".
      if (!kept.isEmpty() && kept.last() != QLatin1String("..")) {
        kept.removeLast();
      } else if (!absolute) {
        kept.append(segment);
      }
      continue;
    }
    kept.append(segment);
  }
  const QString joined = kept.join('/');
  if (absolute) return '/' + joined;
  return joined.isEmpty() ? QStringLiteral(".") : joined;
}

bool SftpPaths::isEntryName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains('/') &&
         !name.contains(QChar(0));
}

bool SftpPaths::isWithin(const QString& path, const QString& root) {
  const QString p = resolveDots(path);
  const QString r = resolveDots(root);
  if (p == r) return true;
  // The added slash makes the match end on a whole segment; the root already has one, and "//"
  // would match nothing.
  return p.startsWith(r == QLatin1String("/") ? r : r + '/');
}

QStringList SftpPaths::ancestors(const QString& path) {
  const QString normal = normalize(path);
  if (normal == QLatin1String("/")) return {normal};
  const bool absolute = normal.startsWith('/');
  QStringList result;
  QString current;
  for (const QString& segment : normal.split('/', Qt::SkipEmptyParts)) {
    if (current.isEmpty() && !absolute) {
      current = segment;
    } else {
      current += '/' + segment;
    }
    result.append(current);
  }
  return result;
}

}  // namespace quorindal
