#include "vault/vault_export_file.h"

#include "core/bounded_json.h"
#include "core/file_exception.h"
#include "core/json.h"
#include "core/owner_only_file.h"
#include "vault/vault_exception.h"

#include <QFile>
#include <QFileInfo>

namespace quorindal {

namespace {

const QStringList kWrittenExtensions{QStringLiteral("qd"), QStringLiteral("quorindal")};
const QStringList kReadExtensions{QStringLiteral("qd"), QStringLiteral("quorindal"), QStringLiteral("mirabelt"),
                                  QStringLiteral("pellacor")};

}  // namespace

const QStringList& VaultExportFile::acceptedFormats() {
  static const QStringList formats{kFormat, QStringLiteral("mirabelt-export"), QStringLiteral("pellacor-export")};
  return formats;
}

bool VaultExportFile::looksLikeExport(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxBytes) return false;
  try {
    const Json parsed = parseBoundedJson(bytes);
    if (!parsed.is_object()) return false;
    const auto format = parsed.find("format");
    if (format == parsed.end() || !format->is_string()) return false;
    return acceptedFormats().contains(QString::fromStdString(format->get<std::string>()));
  } catch (const std::exception&) {
    return false;
  }
}

QString VaultExportFile::defaultFileName(const QDate& date, const QString& extension) {
  return QStringLiteral("quorindal-%1-%2-%3.%4")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'))
      .arg(normalizeExtension(extension));
}

QString VaultExportFile::normalizeExtension(const QString& extension) {
  QString result = extension.trimmed().toLower();
  while (result.startsWith(u'.')) result.remove(0, 1);
  return kWrittenExtensions.contains(result) ? result : kDefaultExtension;
}

QString VaultExportFile::extensionOf(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0 || dot == name.size() - 1) return {};
  return name.mid(dot + 1).toLower();
}

bool VaultExportFile::isVaultFileName(const QString& nameOrPath) {
  return kReadExtensions.contains(extensionOf(nameOrPath));
}

bool VaultExportFile::isVaultFileUri(const QUrl& uri) {
  const QString scheme = uri.scheme().toLower();
  if (scheme != QLatin1String("file") && scheme != QLatin1String("content")) return false;
  return isVaultFileName(uri.path(QUrl::FullyDecoded));
}

QByteArray VaultExportFile::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FileException(QStringLiteral("read"), path, file.errorString());
  // The size decides before anything is read, so a huge file costs nothing.
  if (file.size() > kMaxBytes)
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("export file too large"));
  QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes)
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("export file too large"));
  if (file.error() != QFileDevice::NoError) throw FileException(QStringLiteral("read"), path, file.errorString());
  return bytes;
}

void VaultExportFile::writeFile(const QString& path, const QByteArray& bytes) { writeOwnerOnlyFile(path, bytes); }

VaultFileOpens& VaultFileOpens::instance() {
  static VaultFileOpens shared;
  return shared;
}

bool VaultFileOpens::add(const QUrl& uri) {
  if (!VaultExportFile::isVaultFileUri(uri)) return false;
  pending_ = uri;
  if (!closed_) Q_EMIT opened(uri);
  return true;
}

std::optional<QUrl> VaultFileOpens::take() { return std::exchange(pending_, std::nullopt); }

}  // namespace quorindal
