#pragma once

#include <QString>
#include <QStringList>

namespace quorindal {

// POSIX path texts with "/" as separator, as every file browser takes them. Nothing here
// resolves links or the home: these are text operations only.
class SftpPaths {
 public:
  // Runs of "/" become one, and a trailing "/" goes (except for the root); "" is "/".
  static QString normalize(const QString& path);
  // `name` inside `dir`; neither is normalised ("" and "." give `name` alone).
  static QString join(const QString& dir, const QString& name);
  // The folder that holds `path`; the root's and a bare name's parent is "/".
  static QString parent(const QString& path);
  // The last segment; the root's is "/".
  static QString baseName(const QString& path);
  // normalize(), then "." segments dropped and ".." taking away the segment before it (at the
  // root it stays the root; a relative path keeps the ".." it cannot take away).
  static QString resolveDots(const QString& path);
  // `path` is `root` or lies below it, on whole segments (/srv/ab is not within /srv/a), once
  // both have their dots resolved (/srv/d/../x is not within /srv/d).
  static bool isWithin(const QString& path, const QString& root);
  // One entry's name: not empty, not "." or "..", without "/" or NUL.
  static bool isEntryName(const QString& name);
  // The folders from the top down to `path` itself, without the root (/a/b: /a, /a/b).
  static QStringList ancestors(const QString& path);
};

}  // namespace quorindal
