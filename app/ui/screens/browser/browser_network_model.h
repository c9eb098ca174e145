#pragma once

// The Network tool without a window: the class of each resource the page loaded, which of them
// the filters list, and how a row reads.

#include "web/web_page_engine.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

namespace quorindal {

enum class NetType { all, doc, script, css, img, xhr, font, other };
inline constexpr std::array<NetType, 8> kNetTypes{NetType::all, NetType::doc, NetType::script, NetType::css,
                                                  NetType::img, NetType::xhr, NetType::font,   NetType::other};

// By the type the view reported, else by the address's ending (lower-cased, cut at "?").
NetType netTypeOf(const ResourceEntry& entry);
bool netFailed(const ResourceEntry& entry);
QList<ResourceEntry> netShown(const QList<ResourceEntry>& entries, NetType type, const QString& text);
// "✕" for a failure, else the status code, else empty.
QString netStatusText(const ResourceEntry& entry);
// "13 ms", halves away from zero; empty without a duration.
QString netDurationText(const ResourceEntry& entry);
// The sum of the known sizes of the listed addresses.
qint64 netKnownBytes(const QList<ResourceEntry>& entries, const QMap<QString, qint64>& sizes);

}  // namespace quorindal
