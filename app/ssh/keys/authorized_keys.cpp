/*
 * Builds a shell script that appends a public key to a host's authorized_keys, and turns what the
 * script printed into an outcome. The two halves share only the marker lines, so their texts must
 * change together. The script stops at its first marker, and the reader takes the first one it
 * finds.
 */
#include "ssh/keys/authorized_keys.h"

#include "ssh/editor/git_clone.h"
#include "vault/keys/authorized_key_lines.h"

#include <QStringList>

namespace quorindal {
namespace {

constexpr qsizetype kStderrDetailLength = 160;

}  // namespace

QString AuthorizedKeys::installScript(const QString& publicKeyLine) {
  const QString key = AuthorizedKeyLines::normalizePublicKey(publicKeyLine);
  // The umask comes first so that a new directory and file start out closed to others. The key is
  // searched for as fixed text anywhere in a line, so one with options in front still counts as
  // present. Command substitution strips a final line feed, so an empty result from tail means the
  // last line is complete.
  const QStringList lines = {
      QStringLiteral("umask 077"),
      QStringLiteral("k=") + GitClone::quote(key),
      QStringLiteral("m=") + GitClone::quote(AuthorizedKeyLines::matchPrefix(key)),
      QStringLiteral(R"sh(h="${HOME:-$(cd && pwd)}")sh"),
      QStringLiteral(R"sh(d="$h/.ssh")sh"),
      QStringLiteral(R"sh(f="$d/authorized_keys")sh"),
      QStringLiteral(R"sh(mkdir -p "$d" && chmod 700 "$d" || { echo "quorindal:error:cannot prepare $d"; exit 2; })sh"),
      QStringLiteral(R"sh([ -e "$f" ] || : > "$f" || { echo "quorindal:error:cannot create $f"; exit 2; })sh"),
      QStringLiteral(R"sh(chmod 600 "$f" || { echo "quorindal:error:cannot set permissions on $f"; exit 2; })sh"),
      // A commented-out line is a revoked key, not a present one.
      QStringLiteral(
          R"sh(if grep -v '^[[:space:]]*#' "$f" | grep -qF "$m"; then echo quorindal:present; exit 0; fi)sh"),
      // A last line without its line feed would swallow the new key into its comment.
      QStringLiteral(
          R"sh([ ! -s "$f" ] || [ -z "$(tail -c 1 "$f")" ] || echo >> "$f" || { echo "quorindal:error:cannot write $f"; exit 2; })sh"),
      QStringLiteral(
          R"sh(printf '%s\n' "$k" >> "$f" && echo quorindal:installed || { echo "quorindal:error:cannot write $f"; exit 2; })sh"),
  };
  return lines.join(QLatin1Char('\n'));
}

InstallKeyResult AuthorizedKeys::parseInstallResult(const SshExecResult& result) {
  static const QString errorMarker = QStringLiteral("quorindal:error:");
  for (const QString& raw : result.stdout.split(QLatin1Char('\n'))) {
    // Trimming drops a carriage return, which would defeat the exact comparisons below.
    const QString line = raw.trimmed();
    if (line == QLatin1String("quorindal:installed")) return {InstallKeyOutcome::installed, std::nullopt};
    if (line == QLatin1String("quorindal:present")) return {InstallKeyOutcome::alreadyPresent, std::nullopt};
    if (line.startsWith(errorMarker)) return {InstallKeyOutcome::failed, line.mid(errorMarker.size()).trimmed()};
  }
  // Without a marker the outcome is a failure, even with exit code 0; stderr explains it best,
  // then the exit code.
  const QString stderrText = result.stderr.trimmed();
  if (!stderrText.isEmpty()) {
    QString first = stderrText.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.size() > kStderrDetailLength) first = first.left(kStderrDetailLength) + QStringLiteral("...");
    return {InstallKeyOutcome::failed, first};
  }
  if (result.exitCode) return {InstallKeyOutcome::failed, QStringLiteral("exit ") + QString::number(*result.exitCode)};
  return {InstallKeyOutcome::failed, QStringLiteral("no answer from the host")};
}

}  // namespace quorindal
