#pragma once

// Checks a pasted API key against its provider's own API: one GET of the provider's model list,
// judged by its status alone. The key goes to that provider's address and nowhere else.

#include "ai/ai_provider.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace quorindal {

class Clock;

enum class AiKeyCheck { valid, invalid, unknown, unreachable };

class AiKeyChecker {
 public:
  static constexpr std::chrono::seconds kTimeout{15};

  // The provider's API address (scheme and host, no path); a setting, by default its own.
  using ApiAddress = std::function<QString(AiProvider)>;
  static QString defaultApiAddress(AiProvider provider);

  AiKeyChecker(Clock& clock, ApiAddress address = &AiKeyChecker::defaultApiAddress);
  ~AiKeyChecker();
  AiKeyChecker(const AiKeyChecker&) = delete;
  AiKeyChecker& operator=(const AiKeyChecker&) = delete;

  // Never fails: 200 is valid, 401 and 403 invalid, any other status unknown, and no answer
  // within kTimeout (or any failure to send or receive) unreachable.
  QCoro::Task<AiKeyCheck> check(AiProvider provider, QString key);
  // Where the provider's keys are created.
  static QString keyUrl(AiProvider provider);

 private:
  Clock& clock_;
  ApiAddress address_;
  QNetworkAccessManager* http_;
};

}  // namespace quorindal
