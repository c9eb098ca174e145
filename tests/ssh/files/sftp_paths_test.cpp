/*
 * Checks the path helpers on plain text, with no server or browser involved: tables pair each
 * input with the result expected of it. Normalizing only tidies slashes, while resolving dots is a
 * separate step that the containment check applies to both of its paths. A last test covers how an
 * entry prints.
 */
#include "ssh/files/sftp_paths.h"
#include <gtest/gtest.h>
#include "ssh/files/sftp_entry.h"
#include "support/qt_printers.h"

namespace quorindal {
namespace {

TEST(SftpPaths, NormalizeJoinParentBaseName) {
  struct Case {
    QString path;
    QString normal, parent, base;
  };
  // An empty path counts as the root, and a bare relative name has "/" as its parent. Runs of
  // slashes shrink to one and a trailing one goes, but dots stay: "a/./b/" becomes "a/./b".
  const Case cases[] = {
      {"", "/", "/", "/"},
      {"/", "/", "/", "/"},
      {"///", "/", "/", "/"},
      {"//srv///www/", "/srv/www", "/srv", "www"},
      {"a/./b/", "a/./b", "a/.", "b"},
      {"/etc", "/etc", "/", "etc"},
      {"/etc/nginx/", "/etc/nginx", "/etc", "nginx"},
      {"/var/log/", "/var/log", "/var", "log"},
      {"notes.txt", "notes.txt", "/", "notes.txt"},
      {"a/b", "a/b", "a", "b"},
      {"../x", "../x", "..", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(SftpPaths::normalize(c.path), c.normal);
    EXPECT_EQ(SftpPaths::parent(c.path), c.parent);
    EXPECT_EQ(SftpPaths::baseName(c.path), c.base);
  }

  struct Join {
    QString dir, name, joined;
  };
  // An empty or "." folder adds no prefix. The name is appended untouched, so "/x" under "/a"
  // keeps its slash and gives "/a//x".
  const Join joins[] = {
      {"", "x", "x"},       {".", "x", "x"},     {"/", "x", "/x"},
      {"/a/", "x", "/a/x"}, {"/a", "x", "/a/x"}, {"/a", "/x", "/a//x"},
  };
  for (const Join& j : joins) EXPECT_EQ(SftpPaths::join(j.dir, j.name), j.joined) << j.dir.toStdString();
}

TEST(SftpPaths, WithinTakesWholeSegmentsAndAncestorsRunTopDown) {
  struct Within {
    QString path, root;
    bool within;
  };
  // "/ab" shares the text "/a" but not a whole segment, so it lies outside.
  const Within withins[] = {
      {"/a", "/a/", true},
      {"/a/b", "/a", true},
      {"/ab", "/a", false},
      {"/srv/ab", "/srv/a", false},
      {"/anything", "/", true},
      {"/", "/", true},
      {"/a", "/a/b", false},
      {"a/b", "a", true},
      // Dots resolved on both sides before the comparison.
      {"/srv/d/../../x", "/srv/d", false},
      {"/srv/d/./x", "/srv/d", true},
      {"/srv/d/x/..", "/srv/d", true},
      {"/srv/d/..", "/srv/d", false},
      {"/srv/x", "/srv/d/..", true},
      {"/../../srv/d", "/srv", true},
      {"../a", "a", false},
  };
  for (const Within& w : withins) {
    EXPECT_EQ(SftpPaths::isWithin(w.path, w.root), w.within) << w.path.toStdString() << " in " << w.root.toStdString();
  }

  EXPECT_EQ(SftpPaths::ancestors("/"), QStringList({"/"}));
  // The root is listed only when it is the path itself; otherwise the chain starts at the first
  // segment.
  EXPECT_EQ(SftpPaths::ancestors("/a/b"), QStringList({"/a", "/a/b"}));
  EXPECT_EQ(SftpPaths::ancestors("//a///b/c/"), QStringList({"/a", "/a/b", "/a/b/c"}));
  EXPECT_EQ(SftpPaths::ancestors("a/b"), QStringList({"a", "a/b"}));
}

TEST(SftpPaths, DotsResolveOnTextAndEntryNamesAreSingleSegments) {
  // In "a/../.." the first ".." cancels "a" and the second has nothing left to cancel, so it
  // stays. Under "/" it is dropped instead.
  const std::pair<QString, QString> resolved[] = {
      {"/a/./b/../c", "/a/c"}, {"/..", "/"}, {"/a/b/../..", "/"}, {"a/../..", ".."}, {"a/./", "a"}, {"./.", "."},
  };
  for (const auto& [path, expected] : resolved) EXPECT_EQ(SftpPaths::resolveDots(path), expected) << path.toStdString();
  for (const QString name : {"a", ".a", "a..", "…"}) EXPECT_TRUE(SftpPaths::isEntryName(name)) << name.toStdString();
  // Refused are the empty name, the two dot names, and names holding a slash or a NUL. Dots within
  // a longer name, as in "a..", are fine.
  for (const QString& name : {QString(), QString("."), QString(".."), QString("./"), QString("a/b"), QString("x/.."),
                              QString("a") + QChar(0) + "b"}) {
    EXPECT_FALSE(SftpPaths::isEntryName(name)) << name.toStdString();
  }
}

TEST(SftpEntry, PrintsItsPathWithASlashForFolders) {
  EXPECT_EQ((SftpEntry{.name = "srv", .path = "/srv", .isDir = true}).toString(), "SftpEntry(/srv/)");
  EXPECT_EQ((SftpEntry{.name = "x", .path = "/x"}).toString(), "SftpEntry(/x)");
}

}  // namespace
}  // namespace quorindal
