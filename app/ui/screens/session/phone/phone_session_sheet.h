#pragma once

// The bottom sheet of every action on the phone pager's current session.

#include "ssh/session/terminal_session.h"
#include "ui/app/device_settings.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_interactive.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorindal {

class AppLocalizations;

enum class PhoneSheetAction {
  rename,
  newSession,
  reconnect,
  switchMode,
  largerText,
  smallerText,
  defaultSize,
  customizeKeyBar,
  connectVia,
  sendFile,
  files,
  link,
  close,
  terminate,
};

// What the rows depend on.
struct PhoneSheetFacts {
  bool hasHost = false;
  bool persistent = false;
  bool severalPaths = false;  // the session can be put on another path
  bool canLink = false;       // connected, and a session linker exists
  TerminalInputMode mode = TerminalInputMode::composition;
};

struct PhoneSheetRowSpec {
  PhoneSheetAction action;
  QString label;
  VoIcon icon;
  bool danger = false;
};

// The rows in order, with their labels in `l10n`'s language.
QList<PhoneSheetRowSpec> phoneSheetRows(const AppLocalizations& l10n, const PhoneSheetFacts& facts);

// One row: an icon and a label, 52 pixels high.
class PhoneSheetRow : public VoInteractive {
  Q_OBJECT

 public:
  PhoneSheetRow(PhoneSheetRowSpec spec, QWidget* parent = nullptr);
  const PhoneSheetRowSpec& spec() const { return spec_; }
  // Another language.
  void setLabel(const QString& label);
  QSize sizeHint() const override;

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override;

 private:
  PhoneSheetRowSpec spec_;
};

// Opens the sheet for `session` from the bottom; a chosen row first closes the sheet, then its
// action runs. `setMode` switches this device's terminal input mode.
QCoro::Task<void> showPhoneSessionSheet(QWidget* context, std::shared_ptr<TerminalSession> session,
                                        TerminalInputMode mode, std::function<void(TerminalInputMode)> setMode);

}  // namespace quorindal
