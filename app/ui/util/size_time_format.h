#pragma once

#include "core/timestamp.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

// 512 o, 1.5 Ko, 12 Mo, 5.00 Go: binary multiples with French unit letters in both languages.
QString humanSize(qint64 bytes);
// "just now", "5 min ago", "3 h ago", "2 d ago" (French alike); "never" without a time.
QString relativeTime(const AppLocalizations& t, const std::optional<Timestamp>& time, Timestamp now = Timestamp::now());
// dd/MM/yyyy, dd/MM HH:mm and HH:mm:ss from the value's own fields, with no zone conversion.
QString shortDate(const QDateTime& time);
QString shortDateTime(const QDateTime& time);
QString timeOfDay(const QDateTime& time);

}  // namespace quorindal
