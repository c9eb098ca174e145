#pragma once

// The demo switch: a flag in this device's preference store ("demo_mode", true or absent), the
// demo account's credentials that turn it on from a sign-in form, and the demo engine as shipped.

#include "core/clock.h"

#include <QString>

#include <memory>

namespace quorindal {
class PreferenceStore;
}

namespace quorindal::demo {

class FakeEngine;

class DemoMode {
 public:
  static inline const QString kKey = QStringLiteral("demo_mode");
  static inline const QString kPassword = QStringLiteral("vesk");

  // The demo account's address, a setting of the build.
  static QString email();
  // An absent flag, and any failure to read it, is off.
  static bool isOn(const PreferenceStore& store);
  // Off removes the flag; false is never stored. False when the store refused.
  static bool setOn(PreferenceStore& store, bool on);
  // The address trimmed and lower-cased; the password exactly.
  static bool matches(const QString& email, const QString& password);
  // A fresh demo engine as the demo starts: signed in, without the scenarios that only tests
  // drive (a changed host key, a failing link), its log holding only connections.
  static std::unique_ptr<FakeEngine> engine(Clock& clock = Clock::system());
};

}  // namespace quorindal::demo
