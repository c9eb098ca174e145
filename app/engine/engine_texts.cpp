/*
 * Holds the engine's own wordings and reads them from whichever catalogue the object currently
 * points to.
 */
#include "engine/engine_texts.h"

namespace quorindal {

namespace {
const Text kMyDevices{"engine.myDevices", "My devices", "Mes appareils"};
const Text kLocalTerminal{"engine.localTerminal", "This device", "Cet appareil"};
const Text kUnlockPrompt{"engine.unlockPrompt", "Unlock your Quorindal vault", "Déverrouiller le coffre Quorindal"};
}  // namespace

// The catalogue is a static of the lookup function, so keeping its address is valid after the
// temporary QLocale is gone.
EngineTexts EngineTexts::english() { return EngineTexts(lookupAppLocalizations(QLocale(QStringLiteral("en")))); }

EngineTexts EngineTexts::french() { return EngineTexts(lookupAppLocalizations(QLocale(QStringLiteral("fr")))); }

QString EngineTexts::myDevicesLabel() const { return localizations_->text(kMyDevices); }
QString EngineTexts::localTerminalTitle() const { return localizations_->text(kLocalTerminal); }
QString EngineTexts::unlockPrompt() const { return localizations_->text(kUnlockPrompt); }

}  // namespace quorindal
