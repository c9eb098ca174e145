#include "vault/ssh_config_codec.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorindal {

namespace {

const QString kRelayPrefix = QStringLiteral("relay:");

// A name OpenSSH accepts as a Host pattern without quoting: letters, digits, ".", "_", "-".
QString aliasBase(const QString& name) {
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9._-]"));
  QString result = name.trimmed();
  result.replace(whiteSpace, QStringLiteral("-"));
  result.remove(other);
  return result.isEmpty() ? QStringLiteral("host") : result;
}

// `base`, or `base` with "-2", "-3", … when taken; the result is reserved.
QString reserve(QSet<QString>& used, const QString& base) {
  QString alias = base;
  for (int n = 2; used.contains(alias); ++n) alias = base + QLatin1Char('-') + QString::number(n);
  used.insert(alias);
  return alias;
}

std::optional<QString> userOf(const HostItem& host, const SshConfigCodec::IdentityLookup& identityOf) {
  if (host.username()) return host.username();
  if (host.identityId() && identityOf) {
    if (const auto identity = identityOf(*host.identityId())) return identity->username();
  }
  return std::nullopt;
}

// A value written as the one argument of a line: OpenSSH reads a space as the start of another
// argument and a double quote as the start of a quoted one, and refuses the whole file
// ("extra arguments at end of line").
bool isOneWord(const QString& value) {
  return SshConfigCodec::isWritable(value) &&
         std::none_of(value.begin(), value.end(), [](QChar c) { return c.isSpace() || c == u'"'; });
}

bool writable(const HostItem& host, const std::optional<QString>& user, const QList<HostPath>& paths) {
  if (!SshConfigCodec::isWritable(host.label()) || !isOneWord(host.address())) return false;
  if (user && !isOneWord(*user)) return false;
  return std::all_of(paths.begin(), paths.end(), [](const HostPath& path) {
    return SshConfigCodec::isWritable(path.label()) && isOneWord(path.address());
  });
}

}  // namespace

bool SshConfigCodec::isWritable(const QString& value) {
  return std::none_of(value.begin(), value.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

SshConfigExport SshConfigCodec::exportHosts(const QList<HostItemPtr>& hosts, const IdentityLookup& identityOf) {
  SshConfigExport result;
  QString& out = result.text;
  out += kHeader + QLatin1Char('\n');
  QSet<QString> used;

  for (const HostItemPtr& host : hosts) {
    const QString name = host->label().isEmpty() ? host->address() : host->label();
    const QString hostAlias = reserve(used, aliasBase(name));
    const std::optional<QString> user = userOf(*host, identityOf);

    QList<HostPath> paths = host->accessPaths();
    paths.removeIf([](const HostPath& path) { return path.address().startsWith(kRelayPrefix); });
    if (paths.isEmpty()) continue;
    if (!writable(*host, user, paths)) {
      result.skipped.append(host);
      continue;
    }

    for (qsizetype j = 0; j < paths.size(); ++j) {
      const HostPath& path = paths[j];
      const QString pathLabel = path.label().trimmed();
      QString alias = hostAlias;
      if (j > 0) {
        const QString suffix = pathLabel.isEmpty() ? QString::number(j + 1) : aliasBase(pathLabel).toLower();
        alias = reserve(used, hostAlias + QLatin1Char('-') + suffix);
      }
      out += QLatin1Char('\n');
      if (paths.size() > 1) {
        out += QStringLiteral("# ") + name + QStringLiteral(" : ") + (pathLabel.isEmpty() ? path.key() : path.label()) +
               QLatin1Char('\n');
      }
      out += QStringLiteral("Host ") + alias + QLatin1Char('\n');
      out += QStringLiteral("    HostName ") + path.address() + QLatin1Char('\n');
      if (user && !user->isEmpty()) out += QStringLiteral("    User ") + *user + QLatin1Char('\n');
      if (path.port() != 22) out += QStringLiteral("    Port ") + QString::number(path.port()) + QLatin1Char('\n');
    }
  }
  return result;
}

QList<ParsedSshHost> SshConfigCodec::import(const QString& text) {
  static const QRegularExpression linePattern(QStringLiteral("^(\\S+)\\s*[=\\s]\\s*(.*)$"));
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));

  QList<ParsedSshHost> result;
  ParsedSshHost* current = nullptr;  // points into `result`, which only grows at its end
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const auto match = linePattern.match(line);
    if (!match.hasMatch()) continue;
    const QString keyword = match.captured(1).toLower();
    const QString value = match.captured(2).trimmed();
    if (value.isEmpty()) continue;

    if (keyword == QLatin1String("host")) {
      current = nullptr;
      for (const QString& pattern : value.split(whiteSpace, Qt::SkipEmptyParts)) {
        // Wildcards and negations match many hosts; "=" and quotes belong to no host name
        // ("Host *.corp =a" names no host "=a").
        if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?')) ||
            pattern.startsWith(QLatin1Char('!')) || pattern.contains(QLatin1Char('=')) ||
            pattern.contains(QLatin1Char('"'))) {
          continue;
        }
        result.append(ParsedSshHost{pattern, std::nullopt, std::nullopt, 22, {}});
        current = &result.last();
        break;
      }
    } else if (keyword == QLatin1String("match")) {
      current = nullptr;
    } else if (current) {
      if (keyword == QLatin1String("hostname")) {
        current->hostName = value;
      } else if (keyword == QLatin1String("user")) {
        current->user = value;
      } else if (keyword == QLatin1String("port")) {
        bool ok = false;
        const int port = value.toInt(&ok);
        if (ok) current->port = port;
      } else if (keyword == QLatin1String("identityfile")) {
        current->identityFiles.append(QString(value).remove(QLatin1Char('"')));
      }
    }
  }
  return result;
}

HostItemPtr ParsedSshHost::toHostItem(const QString& id, Timestamp updatedAt) const {
  HostItem::Fields fields;
  fields.label = alias;
  fields.address = hostName.value_or(alias);
  fields.port = port;
  fields.username = user;
  for (const QString& file : identityFiles) fields.tags.append(QStringLiteral("identityfile=") + file);
  fields.persistence = SessionPersistence::auto_;
  return std::make_shared<const HostItem>(id, updatedAt, std::move(fields));
}

}  // namespace quorindal
