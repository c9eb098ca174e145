#include "core/engine/engine_texts.h"

namespace quorindal {

EngineTexts EngineTexts::english() {
  return {QStringLiteral("My devices"), QStringLiteral("This device"), QStringLiteral("en"),
          QStringLiteral("Unlock your Quorindal vault")};
}

EngineTexts EngineTexts::french() {
  return {QStringLiteral("Mes appareils"), QStringLiteral("Cet appareil"), QStringLiteral("fr"),
          QStringLiteral("Déverrouiller le coffre Quorindal")};
}

EngineTexts EngineTexts::forLanguage(const QString& language) {
  return language == QLatin1String("fr") ? french() : english();
}

QString EngineTexts::startupLanguage(const QLocale& locale) {
  return locale.language() == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
}

}  // namespace quorindal
