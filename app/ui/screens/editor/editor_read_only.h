#pragma once

#include "ssh/files/remote_document.h"

#include <QString>

namespace quorindal {

class AppLocalizations;

// Why a tab cannot be saved, as the read-only notice says it; empty for `none`.
QString readOnlyText(const AppLocalizations& texts, ReadOnlyReason reason);

}  // namespace quorindal
