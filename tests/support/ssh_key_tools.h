#pragma once

// The system's ssh-keygen as the reference our key files and fingerprints must agree with.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorindal::test {

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ToolRun runTool(const QString& program, const QStringList& args, const QByteArray& input = {});

// Writes an owner-only file (ssh-keygen refuses private keys others can read).
void writePrivateFile(const QString& path, const QString& text);
QString readText(const QString& path);

// A key made by ssh-keygen in `dir`: `extraArgs` after "-q -f <path> -C <comment> -N <passphrase>".
struct KeygenKey {
  QString path;
  QString privateText;
  QString publicLine;   // the .pub file, trimmed
  QString fingerprint;  // from ssh-keygen -lf
};
KeygenKey makeKeygenKey(const QTemporaryDir& dir, const QString& name, const QStringList& extraArgs,
                        const QString& comment, const QString& passphrase = {});

// The "SHA256:…" field of `ssh-keygen -lf path`, empty when it fails.
QString keygenFingerprint(const QString& path);

// The first two fields (type and key) of a public line.
QString typeAndKey(const QString& publicLine);

}  // namespace quorindal::test
