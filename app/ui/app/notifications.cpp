#include "ui/app/notifications.h"

#include "ui/app/local_prefs.h"

#include <algorithm>

namespace quorindal {

namespace {

// Reads what it can: a damaged list keeps the notices before the damage.
NoticeList parseStored(const QString& text) {
  NoticeList notices;
  const Json json = Json::parse(text.toStdString(), nullptr, false);
  if (!json.is_array()) return notices;
  for (const Json& element : json) {
    if (!element.is_object()) break;
    if (std::optional<VoNotice> notice = VoNotice::fromJson(element)) notices.append(std::move(*notice));
  }
  return notices;
}

}  // namespace

Notifications::Notifications(LocalPrefs& prefs, Clock& clock, QObject* parent)
    : QObject(parent), prefs_(prefs), clock_(clock) {
  load();  // not awaited: adds made meanwhile join the stored list
}

Timestamp Notifications::now() const { return Timestamp::fromDateTime(clock_.now()); }

QCoro::Task<void> Notifications::load() {
  const LifetimeGuard life = life_.guard();
  auto reading = prefs_.read();
  const QMap<QString, QString> stored = co_await reading;
  if (life.gone()) co_return;
  const QString text = stored.value(preferenceName());
  loaded_ = true;
  if (!text.isEmpty()) publish(trimmed(list() + parseStored(text)));
  Q_EMIT loadedChanged();
}

void Notifications::publish(NoticeList list) {
  const int unread = int(std::count_if(list.cbegin(), list.cend(), [](const VoNotice& n) { return n.unread(); }));
  notices_.set(std::move(list));
  unread_.set(unread);
}

NoticeList Notifications::trimmed(NoticeList list) const {
  const Timestamp cutOff = now().addSecs(-kKeepSeconds);
  list.removeIf([&](const VoNotice& n) { return n.createdAt <= cutOff; });
  std::stable_sort(list.begin(), list.end(),
                   [](const VoNotice& a, const VoNotice& b) { return a.createdAt > b.createdAt; });
  if (list.size() > kMaxNotices) list.resize(kMaxNotices);
  return list;
}

QCoro::Task<void> Notifications::persist() {
  if (!loaded_) co_return;
  QString text;
  if (!list().isEmpty()) {
    Json json = Json::array();
    for (const VoNotice& notice : list()) json.push_back(notice.toJson());
    text = QString::fromStdString(json.dump());
  }
  auto writing = prefs_.write({{preferenceName(), text}});
  co_await writing;
}

QCoro::Task<void> Notifications::add(VoNotice notice) {
  VoNotice top = std::move(notice);
  const auto existing = std::find_if(list().cbegin(), list().cend(), [&](const VoNotice& n) { return n.id == top.id; });
  if (existing != list().cend()) {
    top = existing->copyWith({.args = top.args,
                              .clearRead = true,
                              .count = existing->count + 1,
                              .createdAt = top.createdAt,
                              .detail = top.detail ? top.detail : existing->detail});
  }
  NoticeList next{top};
  for (const VoNotice& n : list()) {
    if (n.id != top.id) next.append(n);
  }
  publish(trimmed(std::move(next)));
  co_await persist();
}

QCoro::Task<void> Notifications::ensure(VoNotice notice) {
  if (std::any_of(list().cbegin(), list().cend(), [&](const VoNotice& n) { return n.id == notice.id; })) co_return;
  NoticeList next{std::move(notice)};
  next.append(list());
  publish(trimmed(std::move(next)));
  co_await persist();
}

QCoro::Task<void> Notifications::markRead(QString id) {
  const Timestamp time = now();
  NoticeList next = list();
  for (VoNotice& n : next) {
    if (n.id == id && n.unread()) n.readAt = time;
  }
  publish(std::move(next));
  co_await persist();
}

QCoro::Task<void> Notifications::markAllRead() {
  if (unreadCount() == 0) co_return;
  const Timestamp time = now();
  NoticeList next = list();
  for (VoNotice& n : next) {
    if (n.unread()) n.readAt = time;
  }
  publish(std::move(next));
  co_await persist();
}

QCoro::Task<void> Notifications::remove(QString id) {
  NoticeList next = list();
  next.removeIf([&](const VoNotice& n) { return n.id == id; });
  publish(std::move(next));
  co_await persist();
}

QCoro::Task<void> Notifications::clear() {
  if (list().isEmpty()) co_return;
  publish({});
  co_await persist();
}

}  // namespace quorindal
