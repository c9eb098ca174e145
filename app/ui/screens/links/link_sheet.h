#pragma once

// The link sheet: the user ticks targets (this computer and the vault hosts), edits their
// aliases, picks a duration and links them to an SSH session; and the ways in that skip it.

#include "ssh/links/session_link.h"
#include "ui/screens/links/link_sheet_model.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;
class HostItem;
class TerminalSession;
class VoButton;
class VoSheetHeader;
class VoText;
class VoTextField;

// What the sheet closes with: the requests in choice order and the duration.
struct LinkSheetResult {
  QList<LinkTargetRequest> requests;
  std::chrono::hours duration{LinkSheetModel::kDefaultHours};
};

class LinkSheet : public QWidget {
  Q_OBJECT

 public:
  LinkSheet(LinkSheetModel model, const TerminalSession& session, const AppLocalizations& l10n,
            std::function<void(std::optional<LinkSheetResult>)> onDone, QWidget* parent = nullptr);
  ~LinkSheet() override;

  const LinkSheetModel& model() const { return model_; }
  VoButton* linkButton() const { return link_; }
  // The alias field of a choice; null until the choice was ticked once.
  VoTextField* aliasField(int index) const;
  void toggle(int index);
  void chooseHours(int hours);

 private:
  struct Row;
  QWidget* buildRow(int index);
  void refresh();

  LinkSheetModel model_;
  const AppLocalizations& l10n_;
  std::function<void(std::optional<LinkSheetResult>)> onDone_;
  std::vector<std::unique_ptr<Row>> rows_;
  VoButton* link_ = nullptr;
};

// Opens the sheet for a session; links what it closes with (runLink). None when closed.
QCoro::Task<std::optional<SessionLink>> showLinkSheet(QWidget* context, std::shared_ptr<TerminalSession> session);

// Asks the linker for the link, writes the hint line into the terminal and toasts the outcome;
// none without a linker or without requests.
QCoro::Task<std::optional<SessionLink>> runLink(
    QWidget* context, std::shared_ptr<TerminalSession> session, QList<LinkTargetRequest> requests,
    std::chrono::hours ttl = std::chrono::hours(LinkSheetModel::kDefaultHours));

// The dim "[Quorindal] Link active until hh:mm: ssh a, ssh b" line in the terminal display (not
// sent to the host); nothing without active aliases.
void writeLinkHint(const AppLocalizations& l10n, TerminalSession& session, const SessionLink& link);

// The session in front (or the last one shown) when a linker exists and it is connected.
std::shared_ptr<TerminalSession> currentLinkableSession(QWidget* context);
// Links one host to that session under its default alias, without the sheet.
QCoro::Task<std::optional<SessionLink>> linkHostToCurrentSession(QWidget* context, QString hostId);

}  // namespace quorindal
