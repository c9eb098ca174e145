#pragma once

namespace quorindal {

// The colour marker of a group of hosts; the theme draws it, the vault stores it.
enum class GroupColor { slate, blue, teal, violet, rose, orange, brown, graphite };

}  // namespace quorindal
