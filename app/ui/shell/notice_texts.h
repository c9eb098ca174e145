#pragma once

// A notice stores a code and arguments, never a sentence, so that it reads right after the user
// switches language; these functions write its title, body and action label when it is shown.

#include "ui/app/vo_notice.h"

#include <QString>

namespace quorindal {

class AppLocalizations;

QString noticeTitle(const AppLocalizations& l10n, const VoNotice& notice);
// May be empty.
QString noticeBody(const AppLocalizations& l10n, const VoNotice& notice);
QString accountEventTitle(const AppLocalizations& l10n, const QString& event, const NoticeArgs& args);
QString accountEventBody(const AppLocalizations& l10n, const NoticeArgs& args);
QString noticeActionLabel(const AppLocalizations& l10n, VoNoticeAction action, const VoNotice& notice);
// "Download" for the "direct" channel, "Update" for a store's.
QString updateActionLabel(const AppLocalizations& l10n, const QString& channel);

}  // namespace quorindal
