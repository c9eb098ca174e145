#!/usr/bin/env bash
# Creates the local accounts that the tests log in to over SSH. Each test server takes one
# account at a time (see tests/support), so test programs running in parallel never share a home.
# qdtest0 … qdtest7 log in to bash; qdtcsh logs in to tcsh, whose command lines are not POSIX.
# qdtestdb owns the test database servers and has no password: nobody logs in to it.
# The accounts share one password, random per machine, kept in a file only root reads (the
# tests run as root and read it there); where the machine's own sshd takes passwords, nobody
# else can guess it.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exit 0
secret_dir=/etc/quorindal-test
secret="$secret_dir/password"
install -d -m 0700 -o root -g root "$secret_dir"
if [ ! -s "$secret" ]; then
  (umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=\n' > "$secret.new" && mv "$secret.new" "$secret")
fi
chown root:root "$secret"
chmod 0600 "$secret"
password=$(cat "$secret")

add_account() {
  local user=$1 shell=$2
  if ! id "$user" >/dev/null 2>&1; then
    useradd --create-home --shell "$shell" "$user"
  elif [ "$(getent passwd "$user" | cut -d: -f7)" != "$shell" ]; then
    usermod --shell "$shell" "$user"
  fi
  echo "$user:$password" | chpasswd
}

for i in 0 1 2 3 4 5 6 7; do
  add_account "qdtest$i" /bin/bash
done
id qdtestdb >/dev/null 2>&1 || useradd --create-home --shell /bin/bash qdtestdb
tcsh=$(command -v tcsh || true)
if [ -n "$tcsh" ]; then
  grep -qx "$tcsh" /etc/shells || echo "$tcsh" >> /etc/shells
  add_account qdtcsh "$tcsh"
else
  echo "quorindal: tcsh not found; the account qdtcsh is not made (scripts/install-deps.sh installs it)" >&2
fi
mkdir -p /run/sshd && chmod 0755 /run/sshd
