#pragma once

// The replies of "children" are the inspector's longest (a level of 10,000 rows is a megabyte
// of JSON), read on the UI thread. A reply in the script's own shape is read straight from its
// text into nodes, without a JSON tree in between; any other reply goes through the lenient
// readers, so both roads give the same nodes for every text.

#include "web/inspector/inspector_records.h"

#include <QList>
#include <QStringView>

#include <optional>

namespace quorindal {

// None when the reply is not JSON (or too large or too deep); a reply that is not a list gives
// an empty list; elements that are not nodes are skipped; at most kMaxInspectorItems nodes.
std::optional<QList<DomNode>> readDomNodeList(QStringView reply);
// None when the reply is not JSON; else `DomSlice::fromJson` of it.
std::optional<DomSlice> readDomSlice(QStringView reply);

// The straight readings alone: none whenever the text strays from the script's own shape
// (a member it never sends, a value of another kind, an escape that needs the lenient reader).
std::optional<QList<DomNode>> readDomNodeListStraight(QStringView reply);
std::optional<DomSlice> readDomSliceStraight(QStringView reply);

}  // namespace quorindal
