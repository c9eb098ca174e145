#pragma once

// The permission bits of one entry through a read/write/execute grid kept in step with an octal
// field, and its numeric owner and group.

#include "ssh/files/file_item.h"
#include "ui/screens/files/file_choices.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace quorindal {

// SFTP carries owner and group ids in 32 bits.
inline constexpr qint64 kMaxOwnerId = 4294967295LL;

// The mode with one bit set or cleared, kept to twelve bits.
int withModeBit(int mode, int bit, bool on);
// An id field's value: none when empty; the number otherwise, which may exceed kMaxOwnerId
// (std::nullopt as well when it exceeds 64 bits: it is refused alike).
std::optional<qint64> ownerIdOf(const QString& text);

QCoro::Task<std::optional<PermissionsChoice>> showPermissionsDialog(QWidget* context, FileItem item);
QCoro::Task<std::optional<OwnerChoice>> showOwnerDialog(QWidget* context, FileItem item);

}  // namespace quorindal
