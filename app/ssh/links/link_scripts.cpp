/*
 * Turns link data into shell script text and turns the output of such scripts back into values; it
 * runs nothing itself and keeps no state between calls. The longer builders collect script lines
 * in a list and join them with line feeds, so a shell variable set by one entry is read by later
 * ones and the order of entries matters. Steps that must not fail end in a snippet that prints an
 * error marker and exits with 2, so a success marker further down is not reached. The readers look
 * for those markers line by line and skip other output.
 */
#include "ssh/links/link_scripts.h"

#include "core/invalid_argument_error.h"
#include "ssh/editor/git_clone.h"
#include "vault/keys/ssh_keychain.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quorindal {
namespace {

// Used by the readers only. The scripts spell the same prefix out in their own text, so a change
// here must be made there as well.
const QString kMarker = QStringLiteral("quorindal:link:");
// The line opening the heredoc in provisionScript repeats this word literally; the two must stay
// equal or the key text would never end.
const QString kKeyDelimiter = QStringLiteral("QUORINDAL_KEY");

QString q(const QString& text) { return GitClone::quote(text); }

// A carriage return before the line feed stays on the line; the readers trim it off.
QStringList outputLines(const QString& output) { return output.split(QLatin1Char('\n')); }

// A word the shell expands variables in: double quotes, with every inner quote escaped.
QString expanding(const QString& line) {
  // Only double quotes are escaped, so dollar signs, backquotes and backslashes keep their meaning
  // for the shell. The line IdentityFile "$d/id_ed25519" reaches the file with its quotes in place
  // and $d replaced by the folder.
  QString escaped = line;
  escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// These are the settings that configBlockLines writes with $d in them. A new setting that uses $d
// has to be added here, or the file would hold the two characters "$d" instead of the path.
bool namesLinkFolder(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.startsWith(QStringLiteral("UserKnownHostsFile ")) ||
         trimmed.startsWith(QStringLiteral("IdentityFile ")) || trimmed.startsWith(QStringLiteral("IdentityAgent "));
}

// Writes `lines` to the file named by the shell word `file`; the lines naming the link
// folder keep their variables for the shell to expand.
QString writeLines(const QStringList& lines, const QString& file) {
  // With no arguments printf would still print one blank line, so an empty list needs this form,
  // which leaves an empty file.
  if (lines.isEmpty()) return QStringLiteral(": > ") + file;
  // printf repeats its format for each argument, so a single %s and line feed serves any number of
  // lines.
  QString command = QStringLiteral("printf '%s\\n'");
  for (const QString& line : lines) command += QLatin1Char(' ') + (namesLinkFolder(line) ? expanding(line) : q(line));
  return command + QStringLiteral(" > ") + file;
}

QString failWith(const QString& text) {
  // Braces keep the exit in the running shell; in parentheses it would only leave a subshell and
  // the script would go on. The text sits in double quotes, so a name such as $b is shown as its
  // value. It goes to standard output, where errorOf looks for it.
  return QStringLiteral("{ echo \"quorindal:link:error:") + text + QStringLiteral("\"; exit 2; }");
}

// The cd happens inside a command substitution, so the script's own working directory does not
// change.
QString homeLine() { return QStringLiteral(R"sh(h="${HOME:-$(cd && pwd)}")sh"); }

// Replaces the file in variable `var` by what the awk `program` keeps of it, without touching
// anything else: the result goes to a new temporary beside the file, then over it with one
// rename, so an interrupted or concurrent run never leaves it truncated or mixed. A symbolic
// link is written through instead, so it stays a link. A file without a final line feed gets
// none. The program decides with `next` what to drop; kept lines pass to the printing rule.
QStringList rewriteFile(const QString& var, const QString& awkVariables, const QString& program) {
  // `var` is the bare name of a shell variable that an earlier line has set; for c this gives "$c"
  // in quotes. The awk `program` lands between single quotes and must not contain one.
  const QString file = QStringLiteral("\"$") + var + QLatin1Char('"');
  const QString fail = failWith(QStringLiteral("cannot rewrite $") + var);
  // Command substitution strips line feeds, so tail gives text only when the last byte is
  // something else, and nl is then emptied. The printing rule puts a line feed before each kept
  // line but the first, and the END rule adds the last one if nl is set. A file of a, b, c that
  // loses b becomes a, line feed, c, and ends as it did before. If no line is kept, the file
  // becomes empty. When awk or the replacement fails, the temporary is removed and the script
  // exits.
  return {
      QStringLiteral("nl=1; [ -s %1 ] && [ -n \"$(tail -c 1 %1)\" ] && nl=").arg(file),
      QStringLiteral("t=$(mktemp %1.XXXXXX) || ").arg(QStringLiteral("\"$") + var + QLatin1Char('"')) + fail,
      QStringLiteral("if awk -v nl=\"$nl\" ") + awkVariables + QStringLiteral(" '") + program +
          QStringLiteral(R"( {if(n++)printf "\n";printf "%s",$0} END{if(n&&nl)printf "\n"}' )") + file +
          QStringLiteral(
              " > \"$t\" && { if [ -L %1 ]; then cat \"$t\" > %1 && rm -f \"$t\"; else mv -f \"$t\" %1; fi; }"
              "; then :; else rm -f \"$t\"; ")
              .arg(file) +
          QStringLiteral("echo \"quorindal:link:error:cannot rewrite $") + var + QStringLiteral("\"; exit 2; fi"),
  };
}

// Removes the link's fenced block from the configuration file "$c" when it holds one.
QStringList dropConfigBlock() {
  // Needs $c and $id set before it. The grep guard leaves a configuration without the block
  // unwritten. In the awk program s is 1 from the opening fence up to the closing one, and lines
  // are dropped while it is set, both fences included. awk compares the fences as whole lines, so
  // they must match what provisionScript prints.
  QStringList lines{QStringLiteral(R"sh(if [ -f "$c" ] && grep -qF "# quorindal-link:$id" "$c"; then)sh")};
  lines +=
      rewriteFile(QStringLiteral("c"), QStringLiteral(R"(-v o="# quorindal-link:$id" -v e="# end quorindal-link:$id")"),
                  QStringLiteral("$0==o{s=1;next} s{if($0==e)s=0;next}"));
  lines.append(QStringLiteral("fi"));
  return lines;
}

}  // namespace

QString LinkScripts::expiryTime(const QDateTime& time) {
  // The Z makes sshd read the time as UTC instead of the host's own time zone. Cutting the seconds
  // ends the key up to 59 seconds early, not late: 03:04:59 at UTC+2 ends in 0104Z.
  return time.toUTC().toString(QStringLiteral("yyyyMMddHHmm")) + QLatin1Char('Z');
}

QString LinkScripts::authorizedKeysLine(const QDateTime& expiry, const QString& linkId, const QString& publicKeyLine) {
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  // The first two fields are taken as key type and data, so the line must not begin with options
  // of its own. The link id put in place of the comment is the mark by which
  // addAuthorizedKeyScript sees a repeat and removeAuthorizedKeyScript finds the line. In the
  // options, restrict switches the extras off and pty, coming after it, gives the terminal back.
  const QStringList fields = publicKeyLine.trimmed().split(spaces, Qt::SkipEmptyParts);
  if (fields.size() < 2)
    throw InvalidArgumentError(QStringLiteral("publicKeyLine"), QStringLiteral("not a public key line"));
  return QStringLiteral("expiry-time=\"") + expiryTime(expiry) + QStringLiteral("\",restrict,pty ") + fields[0] +
         QLatin1Char(' ') + fields[1] + QStringLiteral(" quorindal-link:") + linkId;
}

QStringList LinkScripts::knownHostsLines(const QString& host, const QStringList& lines, int port) {
  static const QRegularExpression spaces(QStringLiteral("\\s+"));
  const QString hostText = port == 22 ? host : QLatin1Char('[') + host + QStringLiteral("]:") + QString::number(port);
  QStringList out;
  for (const QString& line : lines) {
    const QStringList fields = line.trimmed().split(spaces, Qt::SkipEmptyParts);
    // Anything that does not look like a key line is passed over without an error, so the result
    // can be empty. Callers take an empty result to mean that the host key is not known.
    if (fields.size() < 2) continue;
    const QString& type = fields[0];
    if (!type.startsWith(QStringLiteral("ssh-")) && !type.startsWith(QStringLiteral("ecdsa-")) &&
        !type.startsWith(QStringLiteral("sk-")))
      continue;
    out.append(hostText + QLatin1Char(' ') + type + QLatin1Char(' ') + fields[1]);
  }
  return out;
}

// Lines that are not keys are left out, so the result may be shorter than the input and its
// positions need not match.
QStringList LinkScripts::fingerprintsOf(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) {
    try {
      out.append(SshKeychain::fingerprintOfPublicLine(line));
    } catch (const std::exception&) {
      // Not a public key line.
    }
  }
  return out;
}

QStringList LinkScripts::configBlockLines(const LinkConfigBlock& block) {
  // The pattern lets no space, quote, dollar or hash sign into a value, as these would change how
  // ssh_config or the shell reads the line. It also refuses an empty host name or user. IPv6
  // addresses pass, thanks to the colon and brackets.
  static const QRegularExpression configWord(QStringLiteral(R"(^[A-Za-z0-9._:@%+\-\[\]]+$)"));
  if (!isValidLinkAlias(block.alias))
    throw InvalidArgumentError(QStringLiteral("alias"), QStringLiteral("invalid alias: ") + block.alias);
  const QString cannotTake = QStringLiteral(" contains characters ssh_config cannot take: ");
  if (!configWord.match(block.hostName).hasMatch())
    throw InvalidArgumentError(QStringLiteral("hostName"), QStringLiteral("HostName") + cannotTake + block.hostName);
  if (!configWord.match(block.user).hasMatch())
    throw InvalidArgumentError(QStringLiteral("user"), QStringLiteral("User") + cannotTake + block.user);
  // With the throwaway key, IdentitiesOnly yes keeps ssh from offering other keys of an agent
  // first; in agent mode it must be no, as the keys come from the socket. With accept-new ssh
  // takes an unknown host key on first contact but still refuses a changed one. The $d in these
  // lines stays literal until writeLines hands it to the shell. The empty last entry separates one
  // block from the next.
  const bool ephemeral = block.mechanism == LinkMechanism::ephemeralKey;
  return {
      QStringLiteral("Host ") + block.alias,
      QStringLiteral("  HostName ") + block.hostName,
      QStringLiteral("  Port ") + QString::number(block.port),
      QStringLiteral("  User ") + block.user,
      QStringLiteral("  IdentitiesOnly ") + (ephemeral ? QStringLiteral("yes") : QStringLiteral("no")),
      QStringLiteral(R"(  UserKnownHostsFile "$d/known_hosts")"),
      QStringLiteral("  StrictHostKeyChecking ") +
          (block.hostKeyKnown ? QStringLiteral("yes") : QStringLiteral("accept-new")),
      // Each link folder has its own agent.sock, so two sessions on one account never borrow
      // each other's agent.
      ephemeral ? QStringLiteral(R"(  IdentityFile "$d/id_ed25519")")
                : QStringLiteral(R"(  IdentityAgent "$d/agent.sock")"),
      QString(),
  };
}

QString LinkScripts::provisionScript(const QList<LinkConfigBlock>& blocks, const QStringList& knownHosts,
                                     const QString& linkId, const std::optional<QString>& privateKey) {
  // Only a line consisting of the delimiter would end the heredoc early; refusing it anywhere in
  // the key is the simpler and stricter test.
  if (privateKey && privateKey->contains(kKeyDelimiter))
    throw InvalidArgumentError(QStringLiteral("privateKey"),
                               QStringLiteral("key text collides with the heredoc delimiter"));
  QStringList config;
  for (const LinkConfigBlock& block : blocks) config += configBlockLines(block);

  // The base folder $b is the first usable of the runtime directory, /dev/shm and the home
  // directory. Others can create names in /dev/shm, so $b must be no symbolic link and belong to
  // this user, tested before it is made and again afterwards. mktemp then makes a fresh $d; the
  // fallback uses mkdir without -p, which fails if the name exists. umask 077 comes first because
  // everything created below depends on it.
  QStringList s{
      QStringLiteral("umask 077"),
      homeLine(),
      QStringLiteral("id=") + q(linkId),
      QStringLiteral(
          R"sh(if [ -n "$XDG_RUNTIME_DIR" ] && [ -d "$XDG_RUNTIME_DIR" ] && [ -w "$XDG_RUNTIME_DIR" ]; then b="$XDG_RUNTIME_DIR/quorindal")sh"),
      QStringLiteral(R"sh(elif [ -d /dev/shm ] && [ -w /dev/shm ]; then b="/dev/shm/quorindal-$(id -u)")sh"),
      QStringLiteral(R"sh(else b="$h/.quorindal/links"; fi)sh"),
      QStringLiteral(R"sh(if [ -L "$b" ] || { [ -e "$b" ] && [ ! -O "$b" ]; }; then )sh") +
          failWith(QStringLiteral("unsafe $b")) + QStringLiteral("; fi"),
      QStringLiteral(R"sh([ -d "$b" ] || (umask 077 && mkdir -p "$b" && chmod 700 "$b") || )sh") +
          failWith(QStringLiteral("cannot prepare $b")),
      QStringLiteral(R"sh(if [ -L "$b" ] || [ ! -d "$b" ] || [ ! -O "$b" ]; then )sh") +
          failWith(QStringLiteral("unsafe $b")) + QStringLiteral("; fi"),
      QStringLiteral(R"sh(chmod 700 "$b" || )sh") + failWith(QStringLiteral("cannot prepare $b")),
      QStringLiteral(R"sh(d=$(mktemp -d "$b/$id.XXXXXX" 2>/dev/null) || { d="$b/$id"; mkdir -m 700 "$d" || )sh") +
          failWith(QStringLiteral("cannot prepare $d")) + QStringLiteral("; }"),
      QStringLiteral(R"sh(chmod 700 "$d" || )sh") + failWith(QStringLiteral("cannot prepare $d")),
      QStringLiteral(
          R"sh(if [ -n "$SSH_AUTH_SOCK" ] && ln -sfn "$SSH_AUTH_SOCK" "$d/agent.sock" 2>/dev/null; then echo quorindal:link:agent:yes; else echo quorindal:link:agent:no; fi)sh"),
      writeLines(knownHosts, QStringLiteral("\"$d/known_hosts\"")),
  };
  if (privateKey) {
    // Trailing white space goes because the heredoc itself ends the key with exactly one line
    // feed.
    QString key = *privateKey;
    while (!key.isEmpty() && key.back().isSpace()) key.chop(1);
    // The quoted delimiter stops the shell from expanding anything in the key. set -C makes the
    // redirection refuse an existing file, and the parentheses confine that option, which would
    // otherwise block later writes. The key and the delimiter must be the next entries, as the
    // heredoc body starts on the following line.
    s.append(QStringLiteral(R"sh((set -C; cat > "$d/id_ed25519") <<'QUORINDAL_KEY' || )sh") +
             failWith(QStringLiteral("cannot write the key")));
    s.append(key);
    s.append(kKeyDelimiter);
    s.append(QStringLiteral(R"sh(chmod 600 "$d/id_ed25519")sh"));
  }
  s.append(writeLines(config, QStringLiteral("\"$d/ssh_config\"")));
  s.append(QStringLiteral(R"sh(c="$h/.ssh/config")sh"));
  s.append(QStringLiteral(R"sh(mkdir -p "$h/.ssh" && chmod 700 "$h/.ssh" || )sh") +
           failWith(QStringLiteral("cannot prepare $h/.ssh")));
  // An earlier block of the same link names an older folder, so it has to go before the new one is
  // written.
  s += dropConfigBlock();
  // The block goes on top, before every entry of the user.
  s.append(QStringLiteral(R"sh(if ! { [ -f "$c" ] && grep -qF "# quorindal-link:$id" "$c"; }; then)sh"));
  // ssh keeps the first value it finds for a setting, and an Include below a Host line would apply
  // to that host only; hence the top. Block and old content are put together in a temporary beside
  // the file, which then replaces it in one step.
  s.append(QStringLiteral(R"sh(t=$(mktemp "$c.XXXXXX") || )sh") + failWith(QStringLiteral("cannot write $c")));
  s.append(QStringLiteral(
      R"sh(if { printf '%s\n' "# quorindal-link:$id" "Include \"$d/ssh_config\"" "# end quorindal-link:$id"; if [ -e "$c" ]; then cat "$c"; fi; } > "$t" && { if [ -L "$c" ]; then cat "$t" > "$c" && rm -f "$t"; else mv -f "$t" "$c"; fi; }; then :; else rm -f "$t"; echo "quorindal:link:error:cannot write $c"; exit 2; fi)sh"));
  s.append(QStringLiteral("fi"));
  s.append(QStringLiteral(R"sh(chmod 600 "$c")sh"));
  // mktemp picks the end of the folder name, so this line, read by dirOf, is how the caller learns
  // the path.
  s.append(QStringLiteral(R"sh(echo "quorindal:link:dir:$d")sh"));
  s.append(QStringLiteral("echo quorindal:link:ok"));
  return s.join(QLatin1Char('\n'));
}

QString LinkScripts::rewriteScript(const QList<LinkConfigBlock>& blocks, const QString& linkFolder,
                                   const QStringList& knownHosts) {
  QStringList config;
  for (const LinkConfigBlock& block : blocks) config += configBlockLines(block);
  // The key, agent.sock and the Include block stay untouched, since the folder keeps its path. A
  // missing folder is an error here, because new files alone would not restore the link.
  const QStringList s{
      QStringLiteral("umask 077"),
      QStringLiteral("d=") + q(linkFolder),
      QStringLiteral(R"sh(b="${d%/*}")sh"),
      QStringLiteral(R"sh([ -d "$d" ] || )sh") + failWith(QStringLiteral("missing $d")),
      writeLines(knownHosts, QStringLiteral("\"$d/known_hosts\"")),
      writeLines(config, QStringLiteral("\"$d/ssh_config\"")),
      QStringLiteral("echo quorindal:link:ok"),
  };
  return s.join(QLatin1Char('\n'));
}

QString LinkScripts::revokeScript(const QString& linkFolder, const QString& linkId) {
  // `linkFolder` is deleted with all it holds, so it must be the path that provisionScript
  // reported. rm -f accepts a folder that is already gone and dropConfigBlock a missing block, so
  // the script can be run again after a partial failure.
  QStringList s{
      QStringLiteral("umask 077"),          homeLine(),
      QStringLiteral("id=") + q(linkId),    QStringLiteral("d=") + q(linkFolder),
      QStringLiteral(R"sh(rm -rf "$d")sh"), QStringLiteral(R"sh(c="$h/.ssh/config")sh"),
  };
  s += dropConfigBlock();
  s.append(QStringLiteral("echo quorindal:link:ok"));
  return s.join(QLatin1Char('\n'));
}

QString LinkScripts::addAuthorizedKeyScript(const QString& line, const QString& linkId) {
  // A line break would turn the rest of the text into a further authorized_keys entry without the
  // options.
  if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
    throw InvalidArgumentError(QStringLiteral("line"), QStringLiteral("one line"));
  // The mark is looked for before anything is appended, so a second alias of the link on the same
  // host adds no second line; the script answers present and leaves the existing line as it is.
  const QStringList s{
      QStringLiteral("umask 077"),
      homeLine(),
      QStringLiteral(R"sh(f="$h/.ssh/authorized_keys")sh"),
      QStringLiteral("k=") + q(line),
      QStringLiteral("m=") + q(QStringLiteral("quorindal-link:") + linkId),
      QStringLiteral(R"sh(mkdir -p "$h/.ssh" && chmod 700 "$h/.ssh" || )sh") +
          failWith(QStringLiteral("cannot prepare $h/.ssh")),
      QStringLiteral(R"sh([ -e "$f" ] || : > "$f" || )sh") + failWith(QStringLiteral("cannot create $f")),
      QStringLiteral(R"sh(chmod 600 "$f" || )sh") + failWith(QStringLiteral("cannot set permissions on $f")),
      QStringLiteral(R"sh(if grep -qF "$m" "$f"; then echo quorindal:link:present; exit 0; fi)sh"),
      // A last line without its line feed would swallow the new key into its comment.
      QStringLiteral(R"sh([ ! -s "$f" ] || [ -z "$(tail -c 1 "$f")" ] || echo >> "$f" || )sh") +
          failWith(QStringLiteral("cannot write $f")),
      QStringLiteral(R"sh(printf '%s\n' "$k" >> "$f" && echo quorindal:link:installed || )sh") +
          failWith(QStringLiteral("cannot write $f")),
  };
  return s.join(QLatin1Char('\n'));
}

QString LinkScripts::removeAuthorizedKeyScript(const QString& linkId) {
  // A missing file and a file without the mark both answer removed:0, which is success: there is
  // nothing left to remove. grep -c exits with 1 when it counts zero, hence the fallback to n=0.
  // The count is taken before the rewrite, as the lines are gone afterwards.
  QStringList s{
      QStringLiteral("umask 077"),
      homeLine(),
      QStringLiteral(R"sh(f="$h/.ssh/authorized_keys")sh"),
      QStringLiteral("m=") + q(QStringLiteral("quorindal-link:") + linkId),
      QStringLiteral(R"sh([ -f "$f" ] || { echo quorindal:link:removed:0; exit 0; })sh"),
      QStringLiteral(R"sh(n=$(grep -cF "$m" "$f" 2>/dev/null) || n=0)sh"),
      QStringLiteral(R"sh([ "${n:-0}" -gt 0 ] 2>/dev/null || { echo quorindal:link:removed:0; exit 0; })sh"),
  };
  // index looks for the mark as plain text, just as grep -F does, so the count and the removal
  // agree on the same lines.
  s += rewriteFile(QStringLiteral("f"), QStringLiteral(R"(-v m="$m")"), QStringLiteral("index($0,m){next}"));
  s.append(QStringLiteral(R"sh(echo "quorindal:link:removed:$n")sh"));
  return s.join(QLatin1Char('\n'));
}

QString LinkScripts::agentProbeScript() {
  return QStringLiteral(
      R"sh(if [ -n "$SSH_AUTH_SOCK" ]; then echo quorindal:link:agent:yes; else echo quorindal:link:agent:; fi)sh");
}

QString LinkScripts::agentRepointScript(const QString& linkFolder) {
  // $b is the parent of the link folder, cut off at the last slash, and is tested like the folder
  // itself. With -n, ln replaces agent.sock instead of following it. A failed test gives agent:no
  // rather than an exit.
  const QStringList s{
      QStringLiteral("d=") + q(linkFolder),
      QStringLiteral(R"sh(b="${d%/*}")sh"),
      QStringLiteral(
          R"sh(if [ -n "$SSH_AUTH_SOCK" ] && [ -d "$d" ] && [ ! -L "$d" ] && [ -O "$d" ] && [ ! -L "$b" ] && [ -O "$b" ] && ln -sfn "$SSH_AUTH_SOCK" "$d/agent.sock" 2>/dev/null; then echo quorindal:link:agent:yes; else echo quorindal:link:agent:no; fi)sh"),
  };
  return s.join(QLatin1Char('\n'));
}

QString LinkScripts::hostKeyListingScript() {
  // A host seldom has all three files, and cat fails if one is missing; the closing true keeps the
  // exit status at 0. The output is bare key lines without markers.
  return QStringLiteral(
      "cat /etc/ssh/ssh_host_ed25519_key.pub /etc/ssh/ssh_host_ecdsa_key.pub /etc/ssh/ssh_host_rsa_key.pub "
      "2>/dev/null; true");
}

bool LinkScripts::hasMarker(const QString& output, const QString& marker) {
  // The whole line must match, so a marker quoted inside a longer message does not count.
  const QString wanted = kMarker + marker;
  for (const QString& line : outputLines(output)) {
    if (line.trimmed() == wanted) return true;
  }
  return false;
}

bool LinkScripts::ok(const SshExecResult& result) { return hasMarker(result.stdout, QStringLiteral("ok")); }

bool LinkScripts::agentSeen(const QString& output) { return hasMarker(output, QStringLiteral("agent:yes")); }

std::optional<QString> LinkScripts::dirOf(const QString& output) {
  // The first matching line wins. An empty path after the prefix gives an empty string, not an
  // absent value.
  const QString prefix = kMarker + QStringLiteral("dir:");
  for (const QString& line : outputLines(output)) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
  }
  return std::nullopt;
}

std::optional<QString> LinkScripts::errorOf(const SshExecResult& result) {
  // The script's own error marker comes first, then the ok marker, and only then the first line of
  // standard error, the exit code and a fixed text. The authorized_keys scripts print no ok
  // marker, so even a successful run of theirs gives a text here.
  const QString prefix = kMarker + QStringLiteral("error:");
  for (const QString& line : outputLines(result.stdout)) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
  }
  if (ok(result)) return std::nullopt;
  const QString err = result.stderr.trimmed();
  if (!err.isEmpty()) return err.section(QLatin1Char('\n'), 0, 0);
  if (result.exitCode) return QStringLiteral("exit ") + QString::number(*result.exitCode);
  return QStringLiteral("no answer");
}

std::optional<int> LinkScripts::removedCount(const SshExecResult& result) {
  // No value means that the script did not get as far as its answer or that the number is
  // unreadable; 0 is a proper result. Only the first matching line is read.
  const QString prefix = kMarker + QStringLiteral("removed:");
  for (const QString& line : outputLines(result.stdout)) {
    if (!line.startsWith(prefix)) continue;
    bool isNumber = false;
    const int count = line.mid(prefix.size()).trimmed().toInt(&isNumber);
    return isNumber && count >= 0 ? std::optional<int>(count) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quorindal
