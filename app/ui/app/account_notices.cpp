#include "ui/app/account_notices.h"

#include "api/account_service.h"

namespace quorindal {

AccountNotices::AccountNotices(AccountService& account, QObject* parent)
    : AccountNoticeInput(parent), account_(account) {
  connect(&account_.status(), &NotifierSignals::changed, this, &AccountNoticeInput::statusChanged);
  connect(&account_.syncStatus(), &NotifierSignals::changed, this, &AccountNoticeInput::syncChanged);
  connect(&account_.syncErrorCode(), &NotifierSignals::changed, this, &AccountNoticeInput::syncChanged);
}

bool AccountNotices::sessionExpired() const { return account_.status().value() == AccountStatus::sessionExpired; }

bool AccountNotices::syncFailed() const { return account_.syncStatus().value() == SyncStatus::error; }

std::optional<QString> AccountNotices::syncErrorCode() const { return account_.syncErrorCode().value(); }

std::optional<QString> AccountNotices::syncErrorDetail() const { return account_.syncErrorDetail().value(); }

}  // namespace quorindal
