#include "ui/app/preference_store.h"

#include "core/diagnostics.h"
#include "core/json.h"
#include "core/owner_only_file.h"
#include "core/support_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

#include <mutex>

namespace quorindal {
namespace {

// False when the text is not a JSON object; values of other kinds were not written by us and are
// dropped, which keeps the rest readable.
bool decodeValues(const QByteArray& bytes, QVariantMap& map) {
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
  }
  return true;
}

QByteArray encodeValues(const QVariantMap& map) {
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
  return QByteArray::fromStdString(document.dump(2, ' ', false, Json::error_handler_t::replace));
}

// What the worker writes next and how its last write went; shared with the queued writes, so a
// write still running when the store gives up waiting never touches a store that is gone.
struct Outbox {
  Outbox(QString file, SettingsPreferenceStore::FileWriter write) : path(std::move(file)), writer(std::move(write)) {}

  // On the worker. Writes the newest values unless an earlier run already did: a burst of
  // changes queued behind a running write ends in one more write.
  void writeLatest() {
    QVariantMap values;
    quint64 generation = 0;
    {
      const std::lock_guard lock(mutex);
      if (written >= asked) return;
      values = latest;
      generation = asked;
    }
    QString failure;
    try {
      writer(path, encodeValues(values));
    } catch (const std::exception& error) {
      failure = QString::fromUtf8(error.what());
    } catch (...) {
      failure = QStringLiteral("unknown error");  // a throw out of the worker would end the program
    }
    {
      const std::lock_guard lock(mutex);
      written = generation;
      failed = !failure.isEmpty();
    }
    if (!failure.isEmpty()) diag(QStringLiteral("preferences not written: ") + failure);
  }

  const QString path;
  const SettingsPreferenceStore::FileWriter writer;
  std::mutex mutex;
  QVariantMap latest;
  quint64 asked = 0;    // the generation of `latest`
  quint64 written = 0;  // the newest generation a write ended for
  bool failed = false;  // that write failed
};

std::unique_ptr<QThreadPool> makePool() {
  auto pool = std::make_unique<QThreadPool>();
  // One worker: writes run in the order they were asked for.
  pool->setMaxThreadCount(1);
  // The pool names the thread it starts, as the program's other workers are named; the pool is
  // the store's own, so the name never sticks to another task.
  pool->setObjectName(QStringLiteral("quorindal-prefs"));
  return pool;
}

}  // namespace

struct SettingsPreferenceStore::State {
  State(const QString& file, FileWriter writer) : outbox(std::make_shared<Outbox>(file, std::move(writer))) {
    QFile reading(file);
    if (reading.exists()) {
      // Writing would replace a file we could not read.
      readable = reading.open(QIODevice::ReadOnly) && decodeValues(reading.readAll(), values);
      if (!readable) values.clear();
    }
    // The next write would too, but a program whose preferences stay as they are never writes.
    removeStaleTemporaries(file);
    // The event loop ends at quit and the process soon after: the last change lands first.
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, &quitContext, [this] { finish(kQuitWait); });
    }
  }
  ~State() {
    // Left running when it does not end in time: it holds all it needs, and the rename leaves
    // the old or the new file whole when the process ends under it.
    if (!finish(kQuitWait) && io && io->activeThreadCount() > 0) (void)io.release();
  }

  bool finish(std::chrono::milliseconds limit) {
    if (io && !io->waitForDone(int(limit.count()))) {
      diag(QStringLiteral("preferences: the last write did not end in time"));
      return false;
    }
    const std::lock_guard lock(outbox->mutex);
    return outbox->written == outbox->asked && !outbox->failed;
  }

  bool readable = true;
  QVariantMap values;  // the truth; the file follows
  const std::shared_ptr<Outbox> outbox;
  std::unique_ptr<QThreadPool> io;
  QObject quitContext;
};

namespace {

// Stores of one file share their state, as QSettings' per-file cache did: two of them writing
// their own copies would undo each other's changes. UI thread only.
std::shared_ptr<SettingsPreferenceStore::State> sharedState(const QString& path) {
  static QHash<QString, std::weak_ptr<SettingsPreferenceStore::State>> open;
  const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (std::shared_ptr<SettingsPreferenceStore::State> found = open.value(key).lock()) return found;
  auto made = std::make_shared<SettingsPreferenceStore::State>(path, writeOwnerOnlyFile);
  open.insert(key, made);
  return made;
}

}  // namespace

std::optional<bool> PreferenceStore::boolValue(const QString& key) const {
  const std::optional<QVariant> stored = value(key);
  if (!stored || stored->typeId() != QMetaType::Bool) return std::nullopt;
  return stored->toBool();
}

SettingsPreferenceStore::SettingsPreferenceStore() : SettingsPreferenceStore(defaultPath()) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& filePath) : state_(sharedState(filePath)) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString& filePath, FileWriter writer)
    : state_(std::make_shared<State>(filePath, std::move(writer))) {}

SettingsPreferenceStore::~SettingsPreferenceStore() = default;

QString SettingsPreferenceStore::defaultPath() {
  // The support folder also holds the vault: it is made owner-only when this store comes first.
  const QString folder = supportFolderPath();
  if (!QFileInfo(folder).isDir() && QDir().mkpath(folder)) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return folder + QStringLiteral("/preferences.json");
}

bool SettingsPreferenceStore::readable() const { return state_->readable; }

std::optional<QVariant> SettingsPreferenceStore::value(const QString& key) const {
  if (!state_->readable) return std::nullopt;
  const auto found = state_->values.constFind(key);
  if (found == state_->values.cend()) return std::nullopt;
  return *found;
}

bool SettingsPreferenceStore::setValue(const QString& key, const QVariant& value) {
  if (!state_->readable) return false;
  const auto found = state_->values.constFind(key);
  if (found != state_->values.cend() && found->typeId() == value.typeId() && *found == value) return unchanged();
  state_->values.insert(key, value);
  return changed();
}

bool SettingsPreferenceStore::remove(const QString& key) {
  if (!state_->readable) return false;
  if (!state_->values.contains(key)) return unchanged();
  state_->values.remove(key);
  return changed();
}

// A value set to what it holds writes nothing (callers that save all they keep at each start),
// unless the last write failed: the file may lack it, and this is the chance to write it again.
bool SettingsPreferenceStore::unchanged() {
  {
    const std::lock_guard lock(state_->outbox->mutex);
    if (!state_->outbox->failed) return true;
  }
  return changed();
}

bool SettingsPreferenceStore::finishWrites(std::chrono::milliseconds limit) { return state_->finish(limit); }

// Hands the newest values to the worker; the UI thread only copies a shared map.
bool SettingsPreferenceStore::changed() {
  State& state = *state_;
  bool lastFailed = false;
  {
    const std::lock_guard lock(state.outbox->mutex);
    state.outbox->latest = state.values;
    ++state.outbox->asked;
    lastFailed = state.outbox->failed;
  }
  if (!state.io) state.io = makePool();
  state.io->start([outbox = state.outbox] { outbox->writeLatest(); });
  return !lastFailed;
}

}  // namespace quorindal
