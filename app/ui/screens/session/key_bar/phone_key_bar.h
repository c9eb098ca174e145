#pragma once

// The row of extra keys under a phone terminal, above the on-screen keyboard: this device's
// chosen keys, sticky Ctrl and Alt, paste, the customisation sheet, and the input-mode switch.

#include "ui/app/device_settings.h"
#include "ui/screens/session/key_bar/key_bar_keys.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QScrollArea;

namespace quorindal {

class AppLocalizations;
class KeyBarInput;
class TerminalSession;
class VoIconButton;
class VoText;

// The name shown for a key: its localised name when it has one, else its label.
QString keyBarLabel(const AppLocalizations& l10n, const KeyBarKey& key);
// The icon of the arrows, Enter, Paste and File; a null icon for every other key.
VoIcon keyBarIcon(const KeyBarKey& key);

// One key of the bar; "keybar-" followed by the id.
class KeyBarKeyCap : public VoInteractive {
  Q_OBJECT

 public:
  explicit KeyBarKeyCap(KeyBarKey key, QWidget* parent = nullptr);
  const KeyBarKey& key() const { return key_; }
  void setArmed(bool armed);
  bool isArmed() const { return armed_; }
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  KeyBarKey key_;
  bool armed_ = false;
};

class PhoneKeyBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;

  // `switchMode` is the owner's: composition to direct and back.
  PhoneKeyBar(std::shared_ptr<TerminalSession> session, TerminalInputMode mode, std::function<void()> switchMode,
              QWidget* parent = nullptr);
  ~PhoneKeyBar() override;

  // A swipe hands the bar another session; armed modifiers stay armed.
  void setSession(std::shared_ptr<TerminalSession> session);
  void setInputMode(TerminalInputMode mode);
  KeyBarInput& input() { return *input_; }
  // The keys in bar order.
  QList<KeyBarKeyCap*> keys() const;
  // The items of the scrolling list: the keys, then the customise button; none for an empty bar.
  QList<QWidget*> listItems() const;
  VoText* hint() const { return hint_; }
  VoIconButton* inputModeButton() const { return modeButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showKeys(const QList<KeyBarKey>& keys);
  void applyLanguage();
  void applyModifiers();
  void openCustomizeSheet();

  std::unique_ptr<KeyBarInput> input_;
  TerminalInputMode mode_;
  std::function<void()> switchMode_;
  QStringList shownIds_;
  QWidget* area_;
  QScrollArea* scroll_;
  QWidget* list_;
  QHBoxLayout* listLayout_;
  VoText* hint_;
  VoIconButton* modeButton_;
  QTimer* hold_;
  QPoint holdAt_;
};

}  // namespace quorindal
