#pragma once

// The account service as the notices read it: an expired session and a failed sync.

#include "ui/app/account_notice_input.h"

namespace quorindal {

class AccountService;

class AccountNotices : public AccountNoticeInput {
  Q_OBJECT

 public:
  AccountNotices(AccountService& account, QObject* parent = nullptr);

  bool sessionExpired() const override;
  bool syncFailed() const override;
  std::optional<QString> syncErrorCode() const override;
  std::optional<QString> syncErrorDetail() const override;

 private:
  AccountService& account_;
};

}  // namespace quorindal
