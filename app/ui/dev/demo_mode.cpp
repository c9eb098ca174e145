/*
 * Carries the demo switch from a sign-in form's credentials to a flag in the preference store, and
 * builds the engine the demo runs on. The engine starts from the seeded fake data and is then
 * signed in and trimmed in place before the caller takes ownership.
 */
#include "ui/dev/demo_mode.h"

#include "ui/app/preference_store.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_connection_log.h"
#include "ui/dev/fake_engine.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/host_item.h"

#ifndef QUORINDAL_DEMO_EMAIL
#define QUORINDAL_DEMO_EMAIL "demo@example.com"
#endif

namespace quorindal::demo {

QString DemoMode::email() { return QStringLiteral(QUORINDAL_DEMO_EMAIL).trimmed().toLower(); }

bool DemoMode::isOn(const PreferenceStore& store) {
  try {
    if (!store.readable()) return false;
    return store.boolValue(kKey).value_or(false);
  } catch (...) {
    return false;
  }
}

bool DemoMode::setOn(PreferenceStore& store, bool on) { return on ? store.setValue(kKey, true) : store.remove(kKey); }

bool DemoMode::matches(const QString& email, const QString& password) {
  return email.trimmed().toLower() == DemoMode::email() && password == kPassword;
}

std::unique_ptr<FakeEngine> DemoMode::engine(Clock& clock) {
  auto engine =
      std::make_unique<FakeEngine>(FakeEngineOptions{.localTerminal = true, .localShared = true, .clock = &clock});
  engine->account().setTotpRequired(false);
  engine->account().signInForTests();
  for (const HostItemPtr& host : engine->vault().allOf<HostItem>()) {
    if (host->tags().contains(QLatin1String("key-changed")) || host->tags().contains(QLatin1String("link-fail"))) {
      engine->vault().erase(host->id());
    }
  }
  // Entries with any other event name, failures included, are dropped from the seeded log.
  engine->log().keepOnly([](const LogEntry& entry) {
    return entry.event == QLatin1String("connected") || entry.event == QLatin1String("reconnected") ||
           entry.event == QLatin1String("host_key_added");
  });
  return engine;
}

}  // namespace quorindal::demo
