#include "ui/app/preference_store.h"

#include "core/json.h"
#include "core/support_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>

#include <unistd.h>

namespace quorindal {
namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  if (bytes.trimmed().isEmpty()) return true;
  const Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (!document.is_object()) return false;
  for (const auto& [key, value] : document.items()) {
    const QString name = QString::fromStdString(key);
    if (value.is_string()) {
      map.insert(name, QString::fromStdString(value.get<std::string>()));
    } else if (value.is_boolean()) {
      map.insert(name, value.get<bool>());
    } else if (value.is_number_integer()) {
      map.insert(name, QVariant::fromValue(value.get<qint64>()));
    } else if (value.is_number()) {
      map.insert(name, value.get<double>());
    }
    // Anything else was not written by us; dropping it keeps the rest readable.
  }
  return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
  Json document = Json::object();
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    const std::string key = it.key().toStdString();
    const QVariant& value = it.value();
    switch (value.typeId()) {
      case QMetaType::Bool:
        document[key] = value.toBool();
        break;
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong:
        document[key] = value.toLongLong();
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        document[key] = value.toDouble();
        break;
      default:
        document[key] = value.toString().toStdString();
    }
  }
  const std::string text = document.dump(2);
  if (device.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) return false;
  // QSaveFile ignores a failed flush to the disk; failing here keeps the old file in place.
  auto* file = qobject_cast<QFileDevice*>(&device);
  return !file || (file->flush() && ::fsync(file->handle()) == 0);
}

QSettings::Format jsonFormat() {
  static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
  return format;
}

}  // namespace

std::optional<bool> PreferenceStore::boolValue(const QString& key) const {
  const std::optional<QVariant> stored = value(key);
  if (!stored || stored->typeId() != QMetaType::Bool) return std::nullopt;
  return stored->toBool();
}

SettingsPreferenceStore::SettingsPreferenceStore() : SettingsPreferenceStore(defaultPath()) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& filePath)
    : path_(filePath), settings_(std::make_unique<QSettings>(filePath, jsonFormat())) {
  // QSettings keeps an in-process cache per file; reading now makes a damaged file show up as a
  // status instead of as silently empty values.
  settings_->sync();
}

SettingsPreferenceStore::~SettingsPreferenceStore() = default;

QString SettingsPreferenceStore::defaultPath() {
  // The support folder also holds the vault: it is made owner-only when this store comes first.
  const QString folder = supportFolderPath();
  if (!QFileInfo(folder).isDir() && QDir().mkpath(folder)) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return folder + QStringLiteral("/preferences.json");
}

bool SettingsPreferenceStore::readable() const { return settings_->status() != QSettings::FormatError; }

std::optional<QVariant> SettingsPreferenceStore::value(const QString& key) const {
  if (!readable() || !settings_->contains(key)) return std::nullopt;
  return settings_->value(key);
}

bool SettingsPreferenceStore::setValue(const QString& key, const QVariant& value) {
  reopenAfterFailure();
  if (!readable()) return false;  // writing would replace a file we could not read
  settings_->setValue(key, value);
  return commit();
}

bool SettingsPreferenceStore::remove(const QString& key) {
  reopenAfterFailure();
  if (!readable()) return false;
  settings_->remove(key);
  return commit();
}

bool SettingsPreferenceStore::commit() {
  settings_->sync();
  failed_ = settings_->status() != QSettings::NoError;
  return !failed_;
}

// QSettings keeps reporting an error once it met one. A fresh object shares the file's unsaved
// changes (they stay in QSettings' cache of the file), so the next write saves them too and
// reports on itself alone.
void SettingsPreferenceStore::reopenAfterFailure() {
  if (!failed_) return;
  failed_ = false;
  settings_.reset();
  settings_ = std::make_unique<QSettings>(path_, jsonFormat());
}

}  // namespace quorindal
