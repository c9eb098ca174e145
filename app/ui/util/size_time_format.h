#pragma once

#include "core/timestamp.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

class AppLocalizations;

// Binary multiples in the language's unit letters: 512 B, 1.5 KB, 12 MB, 5.00 GB in English;
// 512 o, 1.5 Ko, 12 Mo, 5.00 Go in French.
QString humanSize(const AppLocalizations& t, qint64 bytes);
// "just now", "5 min ago", "3 h ago", "2 d ago" (French alike); "never" without a time.
QString relativeTime(const AppLocalizations& t, const std::optional<Timestamp>& time, Timestamp now = Timestamp::now());
// dd/MM/yyyy, dd/MM HH:mm and HH:mm:ss from the value's own fields, with no zone conversion.
QString shortDate(const QDateTime& time);
QString shortDateTime(const QDateTime& time);
QString timeOfDay(const QDateTime& time);

}  // namespace quorindal
