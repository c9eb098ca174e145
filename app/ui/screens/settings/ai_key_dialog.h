#pragma once

// The dialog in which a provider's API key is pasted, checked with the provider and stored.

#include "ai/ai_key_checker.h"
#include "core/lifetime.h"
#include "ui/app/provider_container.h"
#include "ui/theme/brand_mark.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace quorindal {

class VoButton;
class VoModalRoute;
class VoTextField;

// The checker of the settings, with its own HTTP client.
extern const Provider<AiKeyChecker> aiKeyCheckerProvider;

// The label settings show for a provider, the same in every language.
QString aiProviderLabel(AiProvider provider);
// The provider's mark beside that label.
BrandMark aiProviderMark(AiProvider provider);

class AiKeyDialog : public QWidget {
  Q_OBJECT
 public:
  AiKeyDialog(AiProvider provider, VoModalRoute& route, QWidget* parent = nullptr);

  bool checking() const { return checking_; }

 private:
  QCoro::Task<void> submit();
  void apply();

  AiProvider provider_;
  QPointer<VoModalRoute> route_;
  bool checking_ = false;
  std::optional<QString> error_;
  VoTextField* field_;
  VoButton* cancel_;
  VoButton* save_;
  Lifetime life_;
};

// Completes when the dialog closes.
QCoro::Task<void> showAiKeyDialog(QWidget* context, AiProvider provider);

}  // namespace quorindal
