#pragma once

#include <QString>

namespace quorindal {

// The error of a transfer row the user cancelled: a code, which screens show in their language
// (any other error is the failure's own text).
inline const QString kTransferCancelled = QStringLiteral("cancelled");

}  // namespace quorindal
